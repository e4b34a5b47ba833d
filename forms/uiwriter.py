"""Small builder for Qt Designer .ui files (standard library only).

gen_mainwindow.py uses it to write mainwindow.ui; the .ui file it writes is
committed and is what the build compiles. Every layout written here carries
its spacing and margins explicitly where the form asks for them, so nothing
falls back to Designer's or the style's defaults by accident.
"""

import xml.etree.ElementTree as ET


class Value:
    """A typed property value; subclasses know their XML form."""

    def element(self):
        raise NotImplementedError


class S(Value):
    """A string; notr marks texts that are never translated."""

    def __init__(self, text, notr=False):
        self.text = text
        self.notr = notr

    def element(self):
        e = ET.Element("string")
        if self.notr:
            e.set("notr", "true")
        e.text = self.text if self.text else None
        return e


class N(Value):
    def __init__(self, n):
        self.n = n

    def element(self):
        e = ET.Element("number")
        e.text = str(self.n)
        return e


class B(Value):
    def __init__(self, b):
        self.b = b

    def element(self):
        e = ET.Element("bool")
        e.text = "true" if self.b else "false"
        return e


class E(Value):
    def __init__(self, name):
        self.name = name

    def element(self):
        e = ET.Element("enum")
        e.text = self.name
        return e


class Set(Value):
    def __init__(self, flags):
        self.flags = flags

    def element(self):
        e = ET.Element("set")
        e.text = self.flags
        return e


class Size(Value):
    def __init__(self, w, h):
        self.w, self.h = w, h

    def element(self):
        e = ET.Element("size")
        ET.SubElement(e, "width").text = str(self.w)
        ET.SubElement(e, "height").text = str(self.h)
        return e


class Rect(Value):
    def __init__(self, x, y, w, h):
        self.r = (x, y, w, h)

    def element(self):
        e = ET.Element("rect")
        for tag, v in zip(("x", "y", "width", "height"), self.r):
            ET.SubElement(e, tag).text = str(v)
        return e


class Font(Value):
    def __init__(self, size=None, bold=False, italic=False, underline=False,
                 family="Arial"):
        self.family, self.size = family, size
        self.bold, self.italic, self.underline = bold, italic, underline

    def element(self):
        e = ET.Element("font")
        if self.family:
            ET.SubElement(e, "family").text = self.family
        if self.size is not None:
            ET.SubElement(e, "pointsize").text = str(self.size)
        if self.italic:
            ET.SubElement(e, "italic").text = "true"
        if self.bold:
            ET.SubElement(e, "weight").text = "75"
            ET.SubElement(e, "bold").text = "true"
        if self.underline:
            ET.SubElement(e, "underline").text = "true"
        return e


class Policy(Value):
    def __init__(self, h, v, hstretch=0, vstretch=0):
        self.h, self.v, self.hs, self.vs = h, v, hstretch, vstretch

    def element(self):
        e = ET.Element("sizepolicy", hsizetype=self.h, vsizetype=self.v)
        ET.SubElement(e, "horstretch").text = str(self.hs)
        ET.SubElement(e, "verstretch").text = str(self.vs)
        return e


class Pixmap(Value):
    def __init__(self, path, resource):
        self.path, self.resource = path, resource

    def element(self):
        e = ET.Element("pixmap", resource=self.resource)
        e.text = self.path
        return e


class Icon(Value):
    def __init__(self, path, resource=None):
        self.path, self.resource = path, resource

    def element(self):
        e = ET.Element("iconset")
        if self.resource:
            e.set("resource", self.resource)
        ET.SubElement(e, "normaloff").text = self.path
        e.text = None
        e[0].tail = self.path
        return e


class Time(Value):
    def __init__(self, h, m, s):
        self.t = (h, m, s)

    def element(self):
        e = ET.Element("time")
        for tag, v in zip(("hour", "minute", "second"), self.t):
            ET.SubElement(e, tag).text = str(v)
        return e


def prop(name, value, stdset=True):
    p = ET.Element("property", name=name)
    if not stdset:
        p.set("stdset", "0")
    p.append(value.element())
    return p


def min_size(w, h):
    return ("minimumSize", Size(w, h))


def max_size(w, h):
    return ("maximumSize", Size(w, h))


QWIDGETSIZE_MAX = 16777215

ALIGN_CENTER = Set("Qt::AlignCenter")
ALIGN_RIGHT = Set("Qt::AlignRight|Qt::AlignTrailing|Qt::AlignVCenter")
ALIGN_LEFT = Set("Qt::AlignLeading|Qt::AlignLeft|Qt::AlignVCenter")


def widget(cls, name, *props, layout=None, children=()):
    """A widget with its properties (name, value[, stdset]) in the order
    given; stdset False makes uic write the property through setProperty
    (for properties whose setter is not named set<Property>)."""
    w = ET.Element("widget", {"class": cls, "name": name})
    for p in props:
        if p is None:
            continue
        w.append(prop(*p))
    if layout is not None:
        w.append(layout)
    for c in children:
        w.append(c)
    return w


def item(element, row=None, column=None, rowspan=None, colspan=None,
         alignment=None):
    """A layout cell; a grid cell carries its row and column."""
    attrs = {}
    if row is not None:
        attrs["row"] = str(row)
        attrs["column"] = str(column)
    if rowspan is not None:
        attrs["rowspan"] = str(rowspan)
    if colspan is not None:
        attrs["colspan"] = str(colspan)
    if alignment is not None:
        attrs["alignment"] = alignment
    e = ET.Element("item", attrs)
    e.append(element)
    return e


def layout(cls, name, items, spacing=None, margins=None, hspacing=None,
           vspacing=None):
    """A layout. margins is (left, top, right, bottom) or None to leave the
    margins unset (a nested layout then has none)."""
    lay = ET.Element("layout", {"class": cls, "name": name})
    if spacing is not None:
        lay.append(prop("spacing", N(spacing)))
    if hspacing is not None:
        lay.append(prop("horizontalSpacing", N(hspacing)))
    if vspacing is not None:
        lay.append(prop("verticalSpacing", N(vspacing)))
    if margins is not None:
        for side, v in zip(("leftMargin", "topMargin", "rightMargin",
                            "bottomMargin"), margins):
            lay.append(prop(side, N(v)))
    for it in items:
        lay.append(it if it.tag == "item" else item(it))
    return lay


class Names:
    """Hands out Designer-style unique names: spacer, spacer_2, ..."""

    def __init__(self):
        self.used = {}

    def __call__(self, base):
        n = self.used.get(base, 0) + 1
        self.used[base] = n
        return base if n == 1 else "%s_%d" % (base, n)


names = Names()


def spacer(orientation, size_type, w, h):
    base = "horizontalSpacer" if orientation == "h" else "verticalSpacer"
    s = ET.Element("spacer", name=names(base))
    s.append(prop("orientation", E("Qt::Horizontal" if orientation == "h"
                                   else "Qt::Vertical")))
    if size_type != "Expanding":
        s.append(prop("sizeType", E("QSizePolicy::" + size_type)))
    s.append(prop("sizeHint", Size(w, h), stdset=False))
    return s


def hfixed(w):
    return spacer("h", "Fixed", w, 20)


def vfixed(h):
    return spacer("v", "Fixed", 20, h)


def hexpand():
    return spacer("h", "Expanding", 40, 20)


def vexpand():
    return spacer("v", "Expanding", 20, 40)


def renumber_spacers(root):
    """Spacer names follow the order of the file, as Designer gives them."""
    fresh = Names()
    for s in root.iter("spacer"):
        orientation = s.find("property/enum").text
        s.set("name", fresh("horizontalSpacer" if orientation == "Qt::Horizontal"
                            else "verticalSpacer"))


def write(root, path):
    renumber_spacers(root)
    ET.indent(root, space=" ")
    # Designer writes an icon's legacy path as tail text after <normaloff>;
    # keep indentation out of it.
    for icon in root.iter("iconset"):
        icon.text = None
    data = ET.tostring(root, encoding="unicode", short_empty_elements=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n')
        f.write(data)
        f.write("\n")
