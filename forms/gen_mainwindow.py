#!/usr/bin/env python3
"""Writes mainwindow.ui, the main form of the configurator.

The form has long runs of near-identical blocks (three display groups, the
31 equaliser bands, the 7 x 3 time-slot grid), so it is produced here rather
than by hand in Designer. The .ui file this writes is committed and is what
the build compiles; after editing this script run

    python3 forms/gen_mainwindow.py

and commit both. The test suite runs

    python3 forms/gen_mainwindow.py --check [FILE]

which writes the form into a temporary folder, compares it with FILE
(forms/mainwindow.ui unless given) and fails on any difference, so a hand
edit of the .ui file or an edit of the script without a new .ui cannot go
unnoticed. Standard library only.
"""

import difflib
import os
import sys
import tempfile
import xml.etree.ElementTree as ET

sys.dont_write_bytecode = True  # keep the source folder free of caches

import stylesheets as css  # noqa: E402
from uiwriter import (  # noqa: E402
    ALIGN_CENTER, ALIGN_LEFT, ALIGN_RIGHT, B, E, Font, Icon, N, Pixmap, Policy,
    QWIDGETSIZE_MAX, Rect, S, Time, hexpand, hfixed, item, layout, max_size,
    min_size, spacer, vexpand, vfixed, widget, write)

HERE = os.path.dirname(os.path.abspath(__file__))
QRC = "../images/images.qrc"

ARIAL9 = ("font", Font(9))
ARIAL9B = ("font", Font(9, bold=True))


def text(t):
    return ("text", S(t))


def title(t):
    return ("title", S(t))


def sheet(rules):
    return ("styleSheet", S(css.sheet(rules), notr=True))


def no_frame():
    return [("frameShape", E("QFrame::NoFrame")), ("lineWidth", N(0))]


def frame(name, *props, lay=None):
    background = None
    if name in css.FRAMES:
        background = ("styleSheet", S(css.frame_sheet(name), notr=True))
    return widget("QFrame", name, *no_frame(), *props, background, layout=lay)


def vbox(name, items, spacing=None, margins=None):
    return layout("QVBoxLayout", name, items, spacing, margins)


def hbox(name, items, spacing=None, margins=None):
    return layout("QHBoxLayout", name, items, spacing, margins)


def grid(name, cells, spacing=None, margins=None, hspacing=None,
         vspacing=None):
    return layout("QGridLayout", name, cells, spacing, margins, hspacing,
                  vspacing)


def centred(name, w):
    """A widget centred on its line between two expanding spacers."""
    return hbox(name, [hexpand(), w, hexpand()])


def label(name, *props):
    return widget("QLabel", name, *props)


def button(name, *props, cls="QPushButton"):
    return widget(cls, name, *props)


def group(name, t, lay, *props):
    return widget("QGroupBox", name, *props, title(t), layout=lay)


GROUP_MARGINS = (10, 30, 10, 10)


def stacked_group(name, t, layout_name, items, *props):
    """A group box whose content runs top to bottom, 10 pixels apart."""
    return group(name, t, vbox(layout_name, items, spacing=10,
                               margins=GROUP_MARGINS), *props)


# --- frame tree, header, menu column, status row --------------------------

def header():
    logo = label("labelLogo", text(""),
                 ("pixmap", Pixmap(":/images/mervo-logo.png", QRC)))
    logo_row = hbox("horizontalLayoutLogo",
                    [hfixed(40), logo, hexpand()], spacing=0,
                    margins=(0, 20, 0, 0))
    menu_buttons = []
    for name, t in (("pushButtonLive", "Live"),
                    ("pushButtonConfiguration", "Configuration"),
                    ("pushButtonHistory", "History"),
                    ("pushButtonInformation", "Information")):
        menu_buttons.append(widget(
            "PushbuttonMenu", name,
            ("sizePolicy", Policy("MinimumExpanding", "MinimumExpanding")),
            text(t)))
    menu_row = hbox("horizontalLayoutMenuButtons",
                    [spacer("h", "MinimumExpanding", 250, 20)]
                    + menu_buttons
                    + [spacer("h", "MinimumExpanding", 250, 20)],
                    spacing=10, margins=(0, 20, 0, 20))
    blue = frame("frameBlue", lay=vbox("verticalLayoutBlue", [
        label("labelBlueHeader", min_size(0, 40), text(""),
              ("pixmap", Pixmap(":/images/title-bar.png", QRC)),
              ("scaledContents", B(True)), ("alignment", ALIGN_CENTER))],
        spacing=0, margins=(0, 0, 0, 0)))
    return frame("frameLogo", lay=vbox("verticalLayoutLogo",
                                       [logo_row, menu_row, blue],
                                       spacing=0, margins=(0, 0, 0, 0)))


def menu_page(name, heading_name, heading, content):
    heading_label = label(heading_name, min_size(150, 30), text(heading),
                          ("alignment", ALIGN_CENTER))
    items = [heading_label]
    if content:
        items.append(vfixed(10))
        items.extend(content)
    items.append(vexpand())
    lay = vbox("verticalLayout_" + name, items, spacing=10,
               margins=(0, 0, 0, 0))
    # Only the configuration menu holds more than a heading and two
    # buttons (and the debug group with "-debug").
    if content and len(content) > 2:
        return page(name, lay)
    return widget("QWidget", name, layout=lay)


def menu_stack():
    radios = []
    for name, t in (("radioButtonDisplays", "Displays"),
                    ("radioButtonTimeSlots", "TimeSlots"),
                    ("radioButtonCircuitBreaker", "Circuit Breaker"),
                    ("radioButtonCalibration", "Calibration"),
                    ("radioButtonSystem", "System")):
        props = [text(t)]
        if name == "radioButtonDisplays":
            props.append(("checked", B(True)))
        radios.append(widget("RadiobuttonMenu", name, *props))
    debug_box = widget("QGroupBox", "groupBox_2", min_size(0, 200),
                       title("GroupBox"))
    pages = [
        menu_page("pageMenuConfiguration", "labelConfiguration",
                  "Configuration", radios + [debug_box]),
        menu_page("pageMenuLive", "labelLive", "Live", []),
        menu_page("pageMenuInformation", "labelInformation", "Information",
                  [button("pushButtonManual", text("User manual")),
                   button("pushButtonMervoWebsite", text("Mervo Website"))]),
        menu_page("pageMenuHome", "labelHome", "Home", []),
        menu_page("pageMenuHistory", "labelHistory", "History",
                  [button("pushButtonPrintGraph", text("Print")),
                   button("pushButtonExportGraph", text("Export"))]),
    ]
    return widget("QStackedWidget", "stackedWidgetMenu",
                  sheet(css.MENU), ("currentIndex", N(4)), children=pages)


# The content stack may shrink this far: the pages scroll, so a window on a
# 1366 x 768 screen shows the whole header, the page area and the status
# row. A larger window gives the stack its full 592 pixels as before.
CONTROLS_MIN_HEIGHT = 200

# The grey frame around the window where it has the room.
BORDER_WIDTH = 75
BORDER_BOTTOM_HEIGHT = 100


def controls_stack():
    pages = [page_live(), page_configuration(), page_time_slots(),
             page_circuit_breaker(), page_history(), page_calibration(),
             page_firmware(), page_information(), page_debug()]
    return widget("QStackedWidget", "stackedWidgetControls",
                  ("sizePolicy", Policy("Maximum", "Preferred")),
                  min_size(0, CONTROLS_MIN_HEIGHT),
                  max_size(QWIDGETSIZE_MAX, 592),
                  sheet(css.CONTROLS), ("currentIndex", N(2)),
                  children=pages)


def status_row():
    lamp = label("labelConnectState",
                 ("enabled", B(False)),
                 ("sizePolicy", Policy("Fixed", "Fixed")),
                 min_size(20, 20), sheet(css.CONNECT_STATE), text(""))
    conn = label("labelConnectText", sheet(css.CONNECT_TEXT),
                 text("Kavrin ????"))
    result = label("labelResultText", sheet(css.RESULT_TEXT),
                   text("Information"))
    row = hbox("horizontalLayoutStatus",
               [lamp, conn, hexpand(), result, hfixed(20)],
               spacing=10, margins=(10, 0, 0, 0))
    # 100 pixels tall where the window has the room: the space above the
    # lamp's 20 and the margin's 10. On a small screen the band gives up that
    # space before the pages do, and the status row stays in view.
    above = spacer("v", "Expanding", 20, BORDER_BOTTOM_HEIGHT - 20 - 10)
    return frame("frameBorderBottom",
                 lay=vbox("verticalLayoutBorderBottom", [above, row],
                          spacing=0, margins=(0, 0, 0, 10)))


def side_border(name):
    """A grey border, BORDER_WIDTH wide where the window has the room; on a
    narrow screen it gives up that room before a page has to."""
    return frame(name, lay=vbox("verticalLayout" + name[len("frame"):],
                                [spacer("h", "Preferred", BORDER_WIDTH, 0)],
                                spacing=0, margins=(0, 0, 0, 0)))


def central():
    # Neither frame sets a minimum width: a smaller one than their content's
    # let the layout cut the menu column's buttons and the pages' controls.
    menu_frame = frame("frameStackedWidgetMenu",
                       lay=vbox("verticalLayoutMenu", [menu_stack()],
                                spacing=0, margins=(0, 0, 0, 0)))
    controls_frame = frame("frameStackedWidgetControls",
                           min_size(0, CONTROLS_MIN_HEIGHT),
                           lay=vbox("verticalLayoutControls",
                                    [controls_stack()], spacing=0,
                                    margins=(20, 20, 20, 20)))
    work_row = hbox("horizontalLayoutWork",
                    [hfixed(30), menu_frame, hfixed(30), controls_frame,
                     hfixed(30)], spacing=0, margins=(0, 20, 0, 20))
    center = frame("frameCenter", lay=vbox("verticalLayoutCenter",
                                           [header(), work_row], spacing=0,
                                           margins=(0, 0, 0, 0)))
    body = hbox("horizontalLayoutBody",
                [side_border("frameBorderLeft"), center,
                 side_border("frameBorderRight")],
                spacing=0)
    rows = vbox("verticalLayoutMain", [body, status_row()], spacing=0)
    return widget("QWidget", "centralwidget",
                  layout=grid("gridLayoutCentral", [item(rows, 0, 0)],
                              spacing=0, margins=(0, 0, 0, 0)))


# --- page 0: live display -------------------------------------------------

def lcd(name, digits, value, *props):
    return widget("QLCDNumber", name, *props,
                  ("frameShape", E("QFrame::NoFrame")),
                  ("digitCount", N(digits)),
                  ("intValue", N(value), False))


def page_live():
    top_lcd = lcd("lcdNumberTopDisplay", 3, 188,
                  ("sizePolicy", Policy("Minimum", "Minimum", 1, 1)),
                  max_size(525, 400), ("smallDecimalPoint", B(False)))
    top_units = vbox("verticalLayoutTopLeqUnits", [
        label("labelTopLeqSec", text("sec")),
        label("labelTopLeqMin", ("font", Font(20, bold=True)), text("min"))])
    top_upper = hbox("horizontalLayoutTopLeq", [
        label("labelTopLeq", ("font", Font(36, bold=True)), text("Leq1")),
        lcd("lcdDisplayTopLeq", 2, 88,
            ("sizePolicy", Policy("Expanding", "Expanding")),
            min_size(100, 100)),
        top_units])
    top_filter = label("labelTopDisplayFilter", min_size(193, 0),
                       ("font", Font(90, bold=True)),
                       ("text", S("dB", notr=True)),
                       ("scaledContents", B(True)),
                       ("alignment", ALIGN_CENTER), ("margin", N(10)))
    top = widget("QFrame", "mainFrameTopDisplay", min_size(905, 300),
                 ("frameShape", E("QFrame::NoFrame")),
                 layout=hbox("horizontalLayoutTopDisplay", [
                     top_lcd,
                     vbox("verticalLayoutTopRight", [top_upper, top_filter])],
                     spacing=0, margins=(0, 0, 0, 0)))

    vu = widget("QProgressBar", "progressBarVu", min_size(905, 0),
                ("minimum", N(50)), ("maximum", N(130)), ("value", N(130)),
                ("alignment", ALIGN_CENTER), ("textVisible", B(False)))

    def bottom_panel(side, n):
        big = lcd("lcdNumber%sDisplay" % side, 3, 188,
                  ("sizePolicy", Policy("Fixed", "Fixed", 1, 1)),
                  max_size(250, 150))
        units = vbox("verticalLayout%sLeqUnits" % side, [
            label("label%sLeqSec" % side, text("sec")),
            label("label%sLeqMin" % side, text("min"))])
        upper = hbox("horizontalLayout%sLeq" % side, [
            label("label%sLeq" % side, ("font", Font(18, bold=True)),
                  text("Leq%d" % n)),
            lcd("lcdDisplay%sLeq" % side, 2, 88,
                ("sizePolicy", Policy("Fixed", "Fixed")), min_size(60, 60)),
            units])
        filt = label("label%sDisplayFilter" % side,
                     ("font", Font(36, bold=True)), text("dB"),
                     ("alignment", ALIGN_CENTER))
        return widget("QFrame", "mainFrame%sDisplay" % side,
                      min_size(440, 150),
                      ("frameShape", E("QFrame::StyledPanel")),
                      ("frameShadow", E("QFrame::Raised")),
                      layout=hbox("horizontalLayout%sDisplay" % side, [
                          big, vbox("verticalLayout%sRight" % side,
                                    [upper, filt])],
                          spacing=0, margins=(0, 0, 0, 0)))

    bottom = widget("QFrame", "mainFrameBottomDisplay", min_size(905, 160),
                    ("frameShape", E("QFrame::StyledPanel")),
                    ("frameShadow", E("QFrame::Raised")),
                    layout=hbox("horizontalLayoutBottomDisplay", [
                        bottom_panel("BottomLeft", 2),
                        bottom_panel("BottomRight", 3)],
                        spacing=25, margins=(0, 0, 0, 0)))
    rows = [vexpand(),
            centred("horizontalLayoutLiveTop", top),
            centred("horizontalLayoutLiveVu", vu),
            centred("horizontalLayoutLiveBottom", bottom),
            vexpand()]
    # Seen whole, never scrolled: in less room than it was built for, the
    # display shrinks in proportion.
    contents = widget("QWidget", "scaledContentsLiveDisplay",
                      layout=vbox("verticalLayoutLive", rows, spacing=10,
                                  margins=(0, 0, 0, 0)))
    area = widget("ScaledPage", "scaledAreaLiveDisplay", children=[contents])
    return widget("QWidget", "pageLiveDisplay",
                  layout=vbox("verticalLayoutScaledLiveDisplay", [area],
                              spacing=0, margins=(0, 0, 0, 0)))


# --- page 1: display configuration ----------------------------------------

def slider_row(caption, low, slider, high, spin, key, leq=False, plain=False):
    """Caption line (none for Leq rows), range labels around the slider,
    the spin box centred below."""
    items = []
    if caption is not None:
        items.append(caption)
    if plain:
        low_props, high_props = [], []
    elif leq:
        low_props = [min_size(30, 0), ARIAL9, ("alignment", ALIGN_RIGHT)]
        high_props = [min_size(35, 0), ARIAL9]
    else:
        low_props = [min_size(35, 0), ARIAL9, ("alignment", ALIGN_RIGHT)]
        high_props = [min_size(45, 0), ARIAL9, ("alignment", ALIGN_LEFT)]
    low = label(low[0], *low_props, text(low[1]))
    high = label(high[0], *high_props, text(high[1]))
    items.append(hbox("horizontalLayoutSlider" + key, [low, slider, high]))
    items.append(centred("horizontalLayoutSpin" + key, spin))
    return items


def hslider(cls, name, *props):
    return widget(cls, name, max_size(QWIDGETSIZE_MAX, 30), *props,
                  ("orientation", E("Qt::Horizontal")))


def rng(lo, hi, value=None):
    out = [("minimum", N(lo)), ("maximum", N(hi))]
    if value is not None:
        out.append(("value", N(value)))
    return out


def spin(name, suffix, *props, centred_text=True):
    p = list(props)
    if centred_text:
        p.append(("alignment", ALIGN_CENTER))
    if suffix is not None:
        p.append(("suffix", S(suffix)))
    return widget("st_spinbox", name, *p)


def threshold_rows(n):
    rows = []
    for kind, caption, lo, hi, value in (
            ("GrYe", "Green/Yellow Threshold", 30, 110, 82),
            ("YeRd", "Yellow/Red Threshold", 70, 130, 85)):
        rows += slider_row(
            label("label%s_%d" % (kind, n), text(caption)),
            ("labelMin%s_%d" % (kind, n), "+40dB"),
            hslider("ThresholdSlider", "horizontalSlider%s_%d" % (kind, n),
                    *rng(lo, hi, value)),
            ("labelMax%s_%d" % (kind, n), "+110dB"),
            spin("spinBox%s_%d" % (kind, n), "dB", ARIAL9),
            "%s_%d" % (kind, n))
    return rows


def combo_line(key, lab, combo):
    return hbox("horizontalLayout" + key, [lab, combo])


def display_group(n):
    items = [
        combo_line("Filter_%d" % n,
                   label("labelFilter_%d" % n, min_size(120, 0), ARIAL9,
                         text("Filter")),
                   widget("QComboBox", "comboFilter_%d" % n,
                          min_size(100, 19), ARIAL9)),
        combo_line("Response_%d" % n,
                   label("labelResponse_%d" % n, min_size(120, 0), ARIAL9,
                         text("Response")),
                   widget("QComboBox", "comboBoxResponse_%d" % n,
                          min_size(100, 19), ARIAL9)),
    ]
    items += slider_row(None, ("labelMinLeq_%d" % n, "1min"),
                        hslider("st_slider", "horizontalSliderLeq_%d" % n),
                        ("labelMaxLeq_%d" % n, "60min"),
                        spin("spinBoxLeq_%d" % n, "min", ARIAL9),
                        "Leq_%d" % n, leq=True)
    items.append(vfixed(10))
    items += threshold_rows(n)
    items.append(vexpand())
    return stacked_group("groupBoxDisplay_%d" % n, "Display %d" % n,
                         "verticalLayoutDisplay_%d" % n, items)


def vu_group():
    items = [widget("QCheckBox", "checkBoxVuMeterLinked",
                    text("Linked with Display 1"), ("checked", B(False))),
             vfixed(10)]
    items += threshold_rows(4)
    items.append(vexpand())
    return stacked_group("groupBoxVuMeter", "VU-meter",
                         "verticalLayoutVuMeter", items)


def microphone_group():
    items = slider_row(
        label("labelMicrophoneCorrection", text("Correction")),
        ("labelMinMicrophoneCorrection", "-12dB"),
        hslider("st_slider", "horizontalSliderMicrophoneCorrection",
                *rng(30, 110, 82)),
        ("labelMaxMicrophoneCorrection", "+12dB"),
        spin("spinBoxMicrophoneCorrection", "dB", ARIAL9),
        "MicrophoneCorrection")
    items.append(vexpand())
    return stacked_group("groupBoxMicrophone", "Microphone",
                         "verticalLayoutMicrophone", items)


def illumination_group():
    items = slider_row(
        label("labelBrightness", text("Brightness")),
        ("labelBrightnessMin", "10%"),
        hslider("st_slider", "horizontalSliderDisplayIllumination",
                ("maximum", N(100))),
        ("labelBrightnessMax", "100%"),
        spin("spinBoxDisplayIllumination", "%", *rng(10, 100),
             centred_text=False),
        "DisplayIllumination", plain=True)
    items += [
        widget("QCheckBox", "checkBoxAutoAmbientLight", ARIAL9,
               text("Auto ambient light correction"), ("checked", B(False))),
        vfixed(20),
        combo_line("TheaterMode",
                   label("labelTheaterMode", min_size(120, 0),
                         text("Theater mode")),
                   widget("QComboBox", "comboBoxTheaterMode",
                          min_size(100, 19))),
        vexpand(),
    ]
    return stacked_group("groupBoxIllumination", "Illumination",
                         "verticalLayoutIllumination", items)


def page(name, lay):
    """A page of either stack. Its content sits in a scroll area, so that a
    window smaller than the page scrolls it rather than squeezing its
    controls; the page keeps its name and its place in the stack."""
    key = name[len("page"):] if name.startswith("page") else name
    contents = widget("QWidget", "scrollAreaContents" + key, layout=lay)
    area = widget("PageScrollArea", "scrollArea" + key,
                  ("frameShape", E("QFrame::NoFrame")),
                  ("horizontalScrollBarPolicy", E("Qt::ScrollBarAlwaysOff")),
                  children=[contents])
    return widget("QWidget", name,
                  layout=vbox("verticalLayoutScroll" + key, [area],
                              spacing=0, margins=(0, 0, 0, 0)))


def page_configuration():
    cells = [item(display_group(1), 0, 0), item(display_group(2), 0, 1),
             item(display_group(3), 0, 2), item(vu_group(), 1, 0),
             item(microphone_group(), 1, 1), item(illumination_group(), 1, 2)]
    return page("pageConfiguration",
                grid("gridLayoutConfiguration", cells, spacing=20,
                     margins=(0, 0, 0, 0)))


# --- page 2: time slots and clock -----------------------------------------

DAYS = ("Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday",
        "Sunday")


def time_slots_group():
    cells = []
    for k, (name, t) in enumerate((("labelReductionTop_1", "Display1"),
                                   ("labelReductionBottomLeft_1", "Display2"),
                                   ("labelReductionBottomRight_1",
                                    "Display3"))):
        cells.append(item(label(name, ARIAL9, text(t),
                                ("alignment", ALIGN_CENTER)), 0, 4 + k))
    cells.append(item(label("labelSelectTimeSlot", ARIAL9, text("Selected")),
                      2, 0))
    cells.append(item(widget("QComboBox", "comboBoxSelectTimeSlot",
                             min_size(100, 19), ARIAL9), 2, 1))
    for d, day in enumerate(DAYS):
        cells.append(item(label("labelDay_%d" % (d + 1), min_size(73, 23),
                                ARIAL9, text(day)), 2 + d, 2))
        cells.append(item(widget(
            # No minimum width of its own: 65 pixels cut the time beside
            # its arrows, and the editor's own minimum shows it whole.
            "TimeSlotTimeEdit", "timeEditor_%d" % (d + 1), min_size(0, 20),
            ("font", Font(9, bold=True, italic=True)),
            ("wrapping", B(True)), ("alignment", ALIGN_CENTER),
            ("buttonSymbols", E("QAbstractSpinBox::UpDownArrows")),
            ("minimumTime", Time(0, 0, 0)), ("maximumTime", Time(23, 59, 59)),
            ("time", Time(0, 0, 0)),
            ("displayFormat", S("HH:mm:ss", notr=True)),
            ("currentSection", E("QDateTimeEdit::MinuteSection")),
            ("calendarPopup", B(False)),
            ("currentSectionIndex", N(1))), 2 + d, 3))
        for k in range(3):
            cells.append(item(widget(
                "TimeSlotSpinBox", "spinBoxReduction_%d" % (3 * d + k + 1),
                min_size(50, 20), ("alignment", ALIGN_CENTER),
                ("singleStep", N(1)), ("value", N(0))), 2 + d, 4 + k))
    cells.append(item(button("pushButtonDefaultTimeSlots",
                             ("sizePolicy", Policy("Fixed", "Fixed")),
                             min_size(150, 0), ARIAL9B,
                             ("toolTip", S("Load default timeslot settings")),
                             text("Default")), 8, 1))
    return group("groupBoxTimeSlots", "TimeSlots",
                 grid("gridLayoutTimeSlots", cells, margins=GROUP_MARGINS,
                      hspacing=10, vspacing=5),
                 sheet(css.TIME_SLOTS))


def time_group():
    ro = [("alignment", ALIGN_CENTER), ("readOnly", B(True))]
    cells = [
        item(label("labelDate", min_size(40, 0), ARIAL9, text("Date")), 0, 0),
        item(widget("QLineEdit", "lineEditDateValue", *ro), 0, 1),
        item(label("labelTime", min_size(40, 0), ARIAL9, text("Time")), 1, 0),
        item(widget("QLineEdit", "lineEditTimeValue", *ro), 1, 1),
        item(label("labelDST", text("Summer/Winter time")), 3, 0),
        item(widget("QComboBox", "comboBoxDST"), 3, 1),
        item(button("pushButtonRtc", min_size(150, 0), ARIAL9B,
                    text("Set Date/Time")), 4, 1),
    ]
    return group("groupBoxTime", "Time Adjust",
                 grid("gridLayoutTime", cells, spacing=10,
                      margins=GROUP_MARGINS))


def page_time_slots():
    cells = [item(time_slots_group(), 0, 0), item(time_group(), 0, 1),
             item(hexpand(), 0, 2), item(vexpand(), 1, 0)]
    return page("pageTimeSlots", grid("gridLayoutPageTimeSlots", cells,
                                      spacing=20, margins=(0, 0, 0, 0)))


# --- page 3: circuit breaker ----------------------------------------------

def page_circuit_breaker():
    fixed_w = ("sizePolicy", Policy("Fixed", "Preferred"))
    fixed_w_edit = ("sizePolicy", Policy("Fixed", "Fixed"))
    items = [
        hbox("horizontalLayoutSanction", [
            label("labelSanction", fixed_w, min_size(150, 0), ARIAL9,
                  text("Yellow/Red Threshold")),
            widget("QComboBox", "comboBoxSanction", fixed_w_edit,
                   min_size(200, 19), ARIAL9,
                   ("toolTip",
                    S("Select display threshold level for sanction level")))]),
        hbox("horizontalLayoutSanctionLevel", [
            label("labelSanctionLevel", fixed_w, min_size(150, 0), ARIAL9,
                  text("Sanction level")),
            widget("QLineEdit", "lineEditSanctionLevel", fixed_w_edit,
                   min_size(200, 0), ("toolTip", S("selected level")),
                   ("alignment", ALIGN_CENTER), ("readOnly", B(True)))]),
        spacer("v", "MinimumExpanding", 20, 20),
    ]
    for cap_name, cap, key in (("label_2", "Sanction Delay", "SanctionDelay"),
                               ("label", "Sanction Time", "SanctionTime")):
        items += slider_row(
            label(cap_name, text(cap)), ("labelMin" + key, "s"),
            hslider("st_slider", "horizontalSlider" + key, *rng(30, 110, 82)),
            ("labelMax" + key, "s"),
            spin("spinBox" + key, "s", ("sizePolicy", Policy("Fixed", "Fixed")),
                 ARIAL9),
            key)
    box = stacked_group("groupBoxCircuitBreaker", "Circuitbreaker",
                         "verticalLayoutCircuitBreaker", items)
    cells = [item(box, 0, 0), item(hexpand(), 0, 1), item(vexpand(), 1, 0)]
    return page("pageCircuitBreaker", grid("gridLayoutCircuitBreaker", cells,
                                           spacing=20, margins=(0, 0, 0, 0)))


# --- page 4: history ------------------------------------------------------

def page_history():
    date = widget("DatePicker", "dateEditSampleDate", min_size(220, 19),
                  ARIAL9, ("frame", B(True)), ("alignment", ALIGN_LEFT),
                  ("readOnly", B(False)), ("keyboardTracking", B(True)),
                  ("displayFormat", S("dddd d MMMM yyyy")),
                  ("calendarPopup", B(True)))
    log_days = widget("QComboBox", "comboBoxLogData",
                      ("sizePolicy", Policy("Fixed", "Fixed")),
                      min_size(150, 19))
    select_date = group("groupBoxSelectDate", "Select Date",
                        hbox("horizontalLayoutSelectDate", [date, log_days],
                             spacing=10, margins=GROUP_MARGINS))
    boxes = []
    for name, t, r, c in (("checkBoxGraphDisplay1", "Display 1", 0, 0),
                          ("checkBoxGraphDisplay2", "Display 2", 0, 1),
                          ("checkBoxGraphDisplay3", "Display 3", 0, 2),
                          ("checkBoxGraphAvgAweighted", "Average A-weigthed",
                           1, 0),
                          ("checkBoxGraphAvgCweighted", "Average C-weighted",
                           1, 1)):
        boxes.append(item(widget("checkBoxST", name,
                                 ("text", S(t, notr=True))), r, c))
    select_graph = group("groupBoxSelectGraph", "Display Graph",
                         grid("gridLayoutSelectGraph", boxes, spacing=10,
                              margins=(10, 30, 10, 5)),
                         ("sizePolicy", Policy("Expanding", "Preferred")))
    plot = widget("QSoundPressureGraph", "customPlot",
                  ("sizePolicy", Policy("Expanding", "Expanding")),
                  min_size(600, 0), ARIAL9)
    graph_box = group("groupBoxGraph", "Sample Data",
                      vbox("verticalLayoutGraph", [plot], spacing=10,
                           margins=GROUP_MARGINS))
    cells = [item(hbox("horizontalLayoutHistoryTop",
                       [select_date, select_graph], spacing=20), 0, 0),
             item(graph_box, 1, 0)]
    return page("pageHistory", grid("gridLayoutHistory", cells, spacing=20,
                                    margins=(0, 0, 0, 0)))


# --- page 5: calibration --------------------------------------------------

def right(key, w):
    return hbox("horizontalLayoutButton" + key, [hexpand(), w])


def explained(name, t, lab, btn, key):
    return group(name, t, vbox("verticalLayout" + key,
                               [lab, right(key, btn)], spacing=10,
                               margins=GROUP_MARGINS))


def entry_group(name, t, lab, edit, btn, key):
    return group(name, t, vbox("verticalLayout" + key, [
        hbox("horizontalLayoutEntry" + key, [lab, edit]),
        right(key, btn)], spacing=10, margins=GROUP_MARGINS))


EQ_FREQS = ("20", "25", "31.5", "40", "50", "63", "80", "100", "125", "160",
            "200", "250", "315", "400", "500", "630", "800", "1k", "1k25",
            "1k6", "2k", "2k5", "3k15", "4k", "5k", "6k3", "8k", "10k",
            "12k5", "16k", "20k")


def eq_group():
    columns = []
    # 25 steps: at 4 pixels a step each band stays easy to set; a smaller
    # window scrolls the page instead.
    EQ_SLIDER_MIN_HEIGHT = 100
    for b, freq in enumerate(EQ_FREQS, start=1):
        freq_name = "labelEqFreq" if b == 1 else "labelEqFreq_%d" % b
        col = vbox("verticalLayoutEq_%d" % b, [
            widget("clsEqLabel", freq_name, text(freq),
                   ("alignment", ALIGN_CENTER)),
            item(widget("clsEqSlider", "EqSlider_%d" % b,
                        ("sizePolicy", Policy("Fixed", "Expanding")),
                        min_size(24, EQ_SLIDER_MIN_HEIGHT), *rng(-12, 12),
                        ("orientation", E("Qt::Vertical")),
                        ("tickPosition", E("QSlider::NoTicks"))),
                 alignment="Qt::AlignHCenter"),
            widget("clsEqLabel", "labelEqValue_%d" % b, text("0"),
                   ("alignment", ALIGN_CENTER))], spacing=0)
        columns.append(col)
    return group("groupBoxMicEq", "Microphone EQ",
                 hbox("horizontalLayoutMicEq", columns, spacing=5,
                      margins=(5, 30, 5, 5)))


def page_calibration():
    centred_edit = ("alignment", ALIGN_CENTER)
    test = explained(
        "groupBoxTest", "Display LED Test",
        label("labelLedTest", ("wordWrap", B(True)),
              text("Test leds of all three level displays, led bar and leq "
                   "displays")),
        button("pushButtonLedTest",
               ("sizePolicy", Policy("Expanding", "Fixed")),
               text("Start Test")), "Test")
    mic = explained(
        "groupBoxMicSensitivity", "Microphone sensitivity",
        label("labelMicCal", ARIAL9, ("wordWrap", B(True)),
              text("Connect microphone to XLR input and apply 94dBSPL "
                   "reference signal to the microphone")),
        button("pushButtonMicSensitivity", ARIAL9B, text("Microphone")),
        "MicSensitivity")
    preamp = explained(
        "groupBoxPreAmp", "Gain Adjust",
        label("labelPreAmpCal", ARIAL9, ("wordWrap", B(True)),
              text("Remove microphone and apply -20dBV @ 1kHz reference sine "
                   "on XLR input")),
        button("pushButtonPreAmp", ARIAL9B, text("Pre Amplifier")), "PreAmp")
    delete = explained(
        "groupBoxDeleteSamples", "Delete Sample Data",
        label("labelDeleteSamples", ARIAL9, ("wordWrap", B(True)),
              text("Delete sample data from SD card and internal SPI flash")),
        button("pushButtonDeleteSamples", ARIAL9B, text("Delete Samples")),
        "DeleteSamples")
    serial_mic = entry_group(
        "groupBoxSerialNumberMic", "Serial Number Microphone",
        label("labelChangeSerialNumber_3", text("Enter serial number")),
        widget("QLineEdit", "lineEditSetSerialNumberMic",
               ("maxLength", N(6)), centred_edit),
        button("pushButtonSaveSerialNumberMic", text("Save SerialNumber")),
        "SerialNumberMic")
    serial = entry_group(
        "groupBoxSerialNumber", "Serial Number Kavrin",
        label("labelChangeSerialNumber", text("Enter serial number")),
        # As long as the serial number a device holds (eight characters for
        # the second generation), so that the field shows it whole; a number
        # entered there is still one of six digits.
        widget("QLineEdit", "lineEditSetSerialNumber",
               ("maxLength", N(8)), centred_edit),
        button("pushButtonSaveSerialNumber", text("Save SerialNumber")),
        "SerialNumber")
    service = entry_group(
        "groupBoxService", "Service Password",
        label("labelServicePassWord", text("Enter service password")),
        widget("QLineEdit", "lineEditService", ("maxLength", N(20)),
               ("echoMode", E("QLineEdit::Password")), centred_edit),
        button("pushButtonServicePassword", text("Unlock service mode")),
        "Service")
    cells = [item(serial_mic, 1, 0), item(mic, 1, 1), item(test, 1, 2),
             item(serial, 2, 0), item(preamp, 2, 1), item(delete, 2, 2),
             item(eq_group(), 3, 0, 1, 3), item(service, 4, 1),
             # Preferred, not Expanding: the equaliser's sliders take the
             # spare height whenever the equaliser is shown.
             item(spacer("v", "Preferred", 20, 40), 5, 0)]
    return page("pageCalibration", grid("gridLayoutCalibration", cells,
                                        spacing=20, margins=(0, 0, 0, 0)))


# --- page 6: system -------------------------------------------------------

def page_firmware():
    fixed_label = ("sizePolicy", Policy("Fixed", "Preferred"))
    settings_cells = []
    for r, (lname, ltext, bname, btext) in enumerate((
            ("labelSaveSettings", "Save settings", "pushButtonSaveSettings",
             "Backup"),
            ("label_5", "Load settings", "pushButtonLoadSettings", "Restore"),
            ("labelFactoryDefault", "Default settings",
             "pushButtonDefaultParameters", "Restore factory default"))):
        settings_cells.append(item(label(lname, fixed_label, min_size(175, 0),
                                         text(ltext)), r, 0))
        settings_cells.append(item(button(bname, text(btext)), r, 1))
    settings = group("groupBoxSettings", "Settings",
                     grid("gridLayoutSettings", settings_cells,
                          margins=GROUP_MARGINS, hspacing=0, vspacing=10))

    ro = [("alignment", ALIGN_CENTER), ("readOnly", B(True))]
    device = group("groupBoxDevice", "Device", grid("gridLayoutDevice", [
        item(label("labelSerialNumber", min_size(150, 0),
                   text("Serial Number Kavrin")), 0, 0),
        item(widget("QLineEdit", "lineEditSerialNumber", *ro), 0, 1),
        item(label("labelSerialNumberMic", min_size(150, 0),
                   text("Serial Number Microphone")), 1, 0),
        item(widget("QLineEdit", "lineEditSerialNumberMic", *ro), 1, 1)],
        spacing=10, margins=GROUP_MARGINS))

    firmware = group("groupBoxFirmware", "Firmware", grid(
        "gridLayoutFirmware", [
            item(label("labelApp", min_size(175, 0), text("Application")),
                 0, 0),
            item(widget("QLineEdit", "lineEditAppValue", *ro), 0, 1),
            item(label("labelFlash", text("Flash Image")), 1, 0),
            item(widget("QLineEdit", "lineEditFlashValue", *ro), 1, 1),
            item(label("labelBl", min_size(150, 0), text("Bootloader")), 2, 0),
            item(widget("QLineEdit", "lineEditBlValue", *ro), 2, 1),
            item(button("pushButtonReboot", ARIAL9B,
                        ("toolTip", S("Reboot and start application")),
                        text("Reboot")), 3, 1),
            item(label("labelHexFileName_2", min_size(150, 0),
                       text("Filename")), 4, 0),
            item(widget("QLineEdit", "lineEditHexFileName",
                        ("echoMode", E("QLineEdit::Normal")),
                        ("alignment", ALIGN_LEFT), ("readOnly", B(True))),
                 5, 0, 1, 2),
            item(button("pushButtonLoadHexFile", min_size(0, 25), ARIAL9B,
                        ("toolTip", S("Select a firmware (hex) file")),
                        text("Select firmware file"),
                        ("checkable", B(False)), ("autoDefault", B(False)),
                        ("default", B(False)), ("flat", B(True))), 6, 1),
            item(widget("QProgressBar", "progressBarFirmwareUpdate",
                        min_size(0, 20), ARIAL9, ("minimum", N(0)),
                        ("maximum", N(100)), ("value", N(0)),
                        ("alignment", ALIGN_CENTER), ("textVisible", B(True)),
                        ("orientation", E("Qt::Horizontal"))), 8, 0, 1, 2),
            item(button("pushButtonUpdateFirmware", ARIAL9B,
                        ("toolTip", S("Start updating firmware")),
                        text("Update"), ("checkable", B(False))), 9, 1)],
        margins=GROUP_MARGINS, hspacing=0, vspacing=10))

    edit_props = [("alignment", ALIGN_CENTER), ("readOnly", B(False))]
    net_rows = [
        (1, label("labelDHCP", text("DHCP")),
         widget("QCheckBox", "checkBoxDHCP", text(""), ("checked", B(False))),
         None),
        (2, label("labelDnsName", text("Name")),
         widget("QLineEdit", "lineEditDnsName", ("enabled", B(False)),
                text(""), *edit_props), None),
        (3, label("labelMacAddress", min_size(150, 0), text("Mac Address")),
         widget("QLineEdit", "lineEditMacAddress", ("enabled", B(False)),
                text("00-00-00-00-00-00"), *edit_props), None),
        (4, label("labelIpAddress", text("IP Address")),
         widget("cTcpLineEdit", "lineEditIpAddress", text("000.000.000.000"),
                *edit_props), None),
        (5, label("labelGatewayAddress", text("Gateway Address")),
         widget("cTcpLineEdit", "lineEditGatewayAddress",
                text("000.000.000.000"), *edit_props), None),
        (6, label("labelSubnetAddress", text("Subnet")),
         widget("cTcpLineEdit", "lineEditSubnet", text("000.000.000.000"),
                *edit_props), None),
        (7, label("labelDNS", text("DNS")),
         widget("cTcpLineEdit", "lineEditDNS", text("000.000.000.000"),
                *edit_props), None),
        (8, label("labelPort", text("Port")),
         widget("QLineEdit", "lineEditPort", ("enabled", B(False)), text("0"),
                *edit_props), 3),
    ]
    net_cells = []
    for row, lab, field, rowspan in net_rows:
        net_cells.append(item(lab, row, 0, rowspan or 1, 2))
        net_cells.append(item(field, row, 2, rowspan))
    network = group("groupBoxNetwork", "Network settings",
                    grid("gridLayoutNetwork", net_cells, spacing=10,
                         margins=GROUP_MARGINS),
                    sheet(css.NETWORK))
    # Below the group, not in it: the group is disabled while no device is
    # connected, and that is when a search is wanted most.
    search = hbox("horizontalLayoutSearchDevice", [
        hexpand(), button("pushButtonSearchDevice", text("Search Device(s)"))])
    network_column = vbox("verticalLayoutNetwork", [network, search],
                          spacing=10)

    language = group("groupBoxLanguage", "Language", grid(
        "gridLayoutLanguage", [
            item(label("labelLanguage", min_size(150, 0), text("Language")),
                 0, 0),
            item(widget("QComboBox", "comboBoxLanguage",
                        ("sizePolicy", Policy("Expanding", "Fixed"))), 0, 1)],
        spacing=10, margins=GROUP_MARGINS))

    debug_row = hbox("horizontalLayoutSystemDebug", [
        button("pushButtonDeleteSamples_2", text("Delete All Samples")),
        button("pushButtonCmdDebug", text("PushButton"))])
    cells = [item(settings, 0, 0), item(device, 0, 1),
             item(firmware, 1, 0), item(network_column, 1, 1),
             item(debug_row, 2, 0), item(language, 2, 1),
             item(vexpand(), 3, 0)]
    return page("pageFirmware", grid("gridLayoutFirmwarePage", cells,
                                     spacing=20, margins=(0, 0, 0, 0)))


# --- page 7: information --------------------------------------------------

# Shown as given in every language: the maker's own support notice.
SUPPORT_TEXT = (
    "\n"
    "Productondersteuning\n"
    "\n"
    "Voor vragen over de Kavrin-productserie, de bijbehorende accessoires "
    "en onze andere producten kunt u contact opnemen met:\n"
    "\n"
    "Mervo\n"
    "    Voorbeeldstraat 1\n"
    "    1234 AB Voorbeeldstad\n"
    "    Nederland\n"
    "\n"
    "    Tel.: +31 (0)00 000 00 00\n"
    "    E-mail: support@mervo.example\n"
    "    Web: www.mervo.example\n"
    "\n")


def page_information():
    info = (("labelInstallerName", "Name", "labelPhone", "Phone"),
            ("labelStreet", "Street", "labelFax", "Fax"),
            ("labelZipCode", "Zipcode", "labelWebsite", "Website"),
            ("labelPlace", "Place", "labelEmail", "Email"),
            ("labelCountry", "Country", "labelRemark", "Remark"))
    cells = []
    for r, (left, ltext, right_name, rtext) in enumerate(info):
        value_props = []
        if r == 0:
            value_props = [("sizePolicy", Policy("Fixed", "Preferred")),
                           min_size(300, 0)]
        cells.append(item(label(left, text(ltext)), r, 0))
        cells.append(item(label(left + "Value", *value_props, text("-")),
                          r, 1))
        cells.append(item(label(right_name, text(rtext)), r, 3))
        cells.append(item(label(right_name + "Value", *value_props,
                                text("-")), r, 4))
    cells.append(item(hfixed(20), 0, 2))
    installer = group("groupBoxInstallerInfo", "Installer", vbox(
        "verticalLayoutInstallerInfo", [
            label("labelSupportLocal", sheet(css.SUPPORT_LOCAL),
                  ("wordWrap", B(True)),
                  text("For installation support regarding questions and/or "
                       "configuration of the Kavrin please contact your "
                       "local installer:")),
            grid("gridLayoutInstaller", cells, hspacing=0, vspacing=5)],
        spacing=10, margins=(60, 30, 60, 0)))
    maker = group("groupBoxMervoInfo", "Mervo information", vbox(
        "verticalLayoutMervoInfo", [
            hbox("horizontalLayoutSupportText",
                 [label("label_3", text(SUPPORT_TEXT))],
                 margins=(30, 0, 30, 0))],
        spacing=10, margins=(0, 30, 0, 0)))
    return page("pageInformation", vbox("verticalLayoutInformation",
                                        [installer, maker, vexpand()],
                                        spacing=20, margins=(0, 0, 0, 0)))


# --- page 8: debug --------------------------------------------------------

def page_debug():
    box = group("groupBoxCalibration", "", vbox("verticalLayoutDebug", [
        label("labelDebug", text("TextLabel")),
        button("pushButton", text("Testknop om in bootloader te komen")),
        button("pushButton_4", text("Clear Samples SPI Flash")),
        button("pushButton_3", text("Debug")),
        button("pushButtonReboot23", text("TEST niet indrukken!"))],
        spacing=0, margins=(10, 10, 10, 0)),
        ("sizePolicy", Policy("Preferred", "Fixed")),
        ("font", Font(12, bold=True, underline=True)))
    cells = [item(hfixed(40), 0, 0), item(hfixed(40), 0, 1), item(box, 0, 2),
             item(hfixed(40), 0, 3)]
    # Never shown, so never in need of scrolling.
    return widget("QWidget", "page",
                  layout=grid("gridLayoutDebugPage", cells, spacing=20,
                              margins=(0, 0, 0, 0)))


# --- the form -------------------------------------------------------------

CUSTOM_WIDGETS = (
    ("PushbuttonMenu", "QPushButton", "widgets/PushbuttonMenu.h"),
    ("RadiobuttonMenu", "QRadioButton", "widgets/RadiobuttonMenu.h"),
    ("st_spinbox", "QSpinBox", "widgets/st_spinbox.h"),
    ("st_slider", "QSlider", "widgets/st_slider.h"),
    ("ThresholdSlider", "QSlider", "widgets/ThresholdSlider.h"),
    ("TimeSlotSpinBox", "QSpinBox", "widgets/TimeSlotSpinBox.h"),
    ("TimeSlotTimeEdit", "QTimeEdit", "widgets/TimeSlotTimeEdit.h"),
    ("clsEqSlider", "QSlider", "widgets/clsEqSlider.h"),
    ("clsEqLabel", "QLabel", "widgets/clsEqLabel.h"),
    ("DatePicker", "QDateEdit", "widgets/DatePicker.h"),
    ("checkBoxST", "QCheckBox", "widgets/checkBoxST.h"),
    ("cTcpLineEdit", "QLineEdit", "widgets/cTcpLineEdit.h"),
    ("PageScrollArea", "QScrollArea", "forms/PageScrollArea.h"),
    ("ScaledPage", "QWidget", "forms/ScaledPage.h"),
    ("QCustomPlot", "QWidget", "qcustomplot.h"),
    ("QSoundPressureGraph", "QCustomPlot", "graph/QSoundPressureGraph.h"),
)


SCRIPT = "forms/gen_mainwindow.py"


def form():
    ui = ET.Element("ui", version="4.0")
    ui.append(ET.Comment(" Written by %s; edit the script, not this file. "
                         % SCRIPT))
    ET.SubElement(ui, "class").text = "MainWindow"
    window = widget(
        "QMainWindow", "MainWindow",
        ("geometry", Rect(0, 0, 1420, 1072)),
        ("sizePolicy", Policy("Maximum", "Maximum")),
        min_size(0, 0),
        ("font", Font(10)),
        ("windowIcon", Icon(":/images/kavrin-configurator-256.png", QRC)),
        sheet(css.WINDOW),
        children=[central(), widget("QStatusBar", "statusBar")])
    ui.append(window)
    custom = ET.SubElement(ui, "customwidgets")
    for cls, base, header_file in CUSTOM_WIDGETS:
        cw = ET.SubElement(custom, "customwidget")
        ET.SubElement(cw, "class").text = cls
        ET.SubElement(cw, "extends").text = base
        ET.SubElement(cw, "header").text = header_file
        if cls == "QCustomPlot":
            ET.SubElement(cw, "container").text = "1"
    resources = ET.SubElement(ui, "resources")
    ET.SubElement(resources, "include", location=QRC)
    ET.SubElement(ui, "connections")
    return ui


def check(committed):
    """0 when the form written afresh equals the committed file, else 1."""
    with tempfile.TemporaryDirectory() as folder:
        fresh = os.path.join(folder, "mainwindow.ui")
        write(form(), fresh)
        with open(fresh, encoding="utf-8") as f:
            want = f.read()
    try:
        with open(committed, encoding="utf-8") as f:
            have = f.read()
    except OSError as error:
        print("%s: cannot read %s: %s" % (SCRIPT, committed, error),
              file=sys.stderr)
        return 1
    if have == want:
        return 0
    diff = difflib.unified_diff(have.splitlines(True), want.splitlines(True),
                                committed, "written by " + SCRIPT, n=2)
    sys.stderr.writelines(list(diff)[:60])
    print("%s: %s differs from what the script writes; run the script "
          "and commit both" % (SCRIPT, committed), file=sys.stderr)
    return 1


def main(argv):
    target = os.path.join(HERE, "mainwindow.ui")
    if argv[:1] == ["--check"] and len(argv) <= 2:
        return check(argv[1] if len(argv) == 2 else target)
    if argv:
        print("usage: gen_mainwindow.py [--check [FILE]]", file=sys.stderr)
        return 2
    write(form(), target)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
