"""The style sheets of the main form, rule by rule.

Each sheet is a list of rules; a rule is (selectors, declarations), both
written exactly as they appear in the sheet text. gen_mainwindow.py turns
them into the sheet text of the form.
"""

BLUE_GRADIENT = ("background-color: qlineargradient(spread:pad, x1:0, y1:1, "
                 "x2:0, y2:0.643, stop:0 rgba(0, 108, 177, 255), "
                 "stop:1 rgba(42, 147, 207, 255));")
BLUE_HOVER = ("background-color: qlineargradient(spread:pad, x1:0, y1:1, "
              "x2:0, y2:0.643, stop:0 rgba(0, 131, 215, 255), "
              "stop:1 rgba(42, 175, 251, 255));")
PRESSED = ("background-color: qradialgradient(cx: 0.3, cy: -0.4, fx: 0.3, "
           "fy: -0.4, radius: 1.35, stop: 0 #fff, stop: 1 #bbb);")
GREY_LINEAR = ("background-color: qlineargradient(spread:pad, x1:0, y1:0.5, "
               "x2:0, y2:1, stop:0 #c0c0c0, stop:1 #787878);")
PANEL = ["border-radius: 10px;",
         "border: 3px solid #a0a0a0;",
         "background: qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, "
         "stop:0 #787878, stop:1 #000000);"]
YELLOW_FILL = ("background-color: qlineargradient(spread:pad, x1:0, y1:0.5, "
               "x2:0, y2:1, stop:0 rgb(255, 248, 152), stop:1 #c0c0c0);")

PUSH_BUTTON = ["color: #ffffff;",
               "border: 0px solid #ffffff;",
               "border-radius: 0px;",
               "font: 9pt 'Arial';",
               "font-weight: bold;",
               BLUE_GRADIENT,
               "height: 8ex;"]

LIVE_PARTS = ["#mainFrameTopDisplay::disabled",
              "#labelTopDisplayFilter::disabled",
              "#labelTopLeq::disabled",
              "#lcdNumberTopDisplay::disabled",
              "#lcdDisplayTopLeq::disabled",
              "#lcdNumberBottomLeftDisplay::disabled",
              "#labelBottomLeftDisplayFilter::disabled",
              "#labelBottomLeftLeq::disabled",
              "#lcdDisplayBottomLeftLeq::disabled",
              "#lcdNumberBottomRightDisplay::disabled",
              "#labelBottomRightDisplayFilter::disabled",
              "#labelBottomRightLeq::disabled",
              "#lcdDisplayBottomRightLeq::disabled"]

WINDOW = [
    (["QPushButton"], PUSH_BUTTON),
    (["QPushButton:hover"], [BLUE_HOVER]),
    (["QPushButton:pressed"], [PRESSED]),
    (["QPushButton:disabled"],
     ["background: qradialgradient(cx: 0.3, cy: -0.4, fx: 0.3, fy: -0.4, "
      "radius: 1.35, stop: 0 #7c7c7c, stop: 1 #595959);"]),
    (LIVE_PARTS, ["color: #595959;"]),
]

MENU_GRADIENT = ("background-color: qlineargradient(spread:pad, x1:0, y1:1, "
                 "x2:0, y2:0.256, stop:0 rgba(%s), "
                 "stop:0.99435 rgba(255, 255, 255, 255));")

MENU = [
    (["QRadioButton"],
     ["color: #333333;",
      "font: 9pt 'Arial';",
      "font-weight: bold;",
      "height: 8ex;",
      "background-color: #ffffff;"]),
    (["QRadioButton::indicator"],
     ["width: 9px;",
      "height: 10px;",
      "border-radius: 0px;",
      "margin-left: 10px;"]),
    (["QRadioButton::indicator::checked"],
     ["image: url(:/images/subbullet.png);"]),
    (["QRadioButton::checked"], [MENU_GRADIENT % "200, 200, 200, 252"]),
    (["QRadioButton::hover", "QPushButton::hover"],
     [MENU_GRADIENT % "220, 220, 220, 252"]),
    (["QPushButton"],
     ["color: #333333;",
      "font: 9pt 'Arial';",
      "font-weight: bold;",
      "height: 8ex;",
      MENU_GRADIENT % "240, 240, 240, 250"]),
    (["QPushButton::pressed"], [MENU_GRADIENT % "200, 200, 200, 250"]),
    (["QLabel"],
     ["color: #333333;",
      "font: 12pt 'Arial';",
      "font-weight: bold;",
      MENU_GRADIENT % "200, 200, 200, 252"]),
]


def both(*subs):
    """The same selector for combo boxes and date edits."""
    return ["QComboBox" + s for s in subs] + ["QDateEdit" + s for s in subs]


def sliders(kind, sub):
    return ["QSlider::%s:horizontal#%s_%d:!disabled" % (sub, kind, n)
            for n in range(1, 5)]


CONTROLS = [
    (["QGroupBox"],
     ["border: 2px solid #a0a0a0;",
      "border-radius: 20px;",
      "padding: 5px;",
      "font: 12pt 'Arial';",
      "font-weight: bold;",
      "color: #787878;",
      "background-color: #f7f7f7;"]),
    (["QGroupBox::title"],
     ["subcontrol-origin: margin;",
      "left: 15px;",
      "top: 10px;",
      "padding: 0px 5px 0px 5px;"]),
    (["QLabel", "QCheckBox"],
     ["color: #555555;",
      "border: 0px solid #f9f9f9;",
      "border-radius: 0px;",
      "font: 9pt 'Arial';",
      "text-decoration: normal;"]),
    (["QComboBox", "QDateEdit"],
     ["color: #000000;",
      "border: 1px solid #7a7a7a;",
      "border-radius: 0px;",
      "selection-background-color:  rgba(0, 108, 177, 255);",
      "padding-left: 4px;",
      "padding-right: 4px;",
      "font: 9pt 'Arial';",
      "background-color: #ffffff;",
      "min-height: 1.2em;"]),
    (["QComboBox QAbstractItemView", "QDateEdit QAbstractItemView"],
     ["background-color: #ffffff;",
      "border-radius: 0px;",
      "border: 1px solid #7a7a7a;",
      "selection-color: #ffffff;",
      "selection-background-color: rgba(0, 108, 177, 255);"]),
    (both(":disabled"), [GREY_LINEAR, "color: #787878;"]),
    (both(":hover"), ["border: 1px solid rgba(0, 108, 177, 255);"]),
    (both(":on"), ["selection-background-color: rgba(0, 108, 177, 255);"]),
    (both("::indicator"),
     ["background-color: transparent;",
      "selection-background-color: transparent;",
      "color: transparent;",
      "selection-color: transparent;"]),
    (both("::indicator:alternate"), ["background: rgba(0, 108, 177, 255);"]),
    (both("::item:alternate"), ["background: rgba(0, 108, 177, 255);"]),
    (both("::item:checked"), ["font-weight: bold;"]),
    (both("::item:selected"), ["border: 0px solid transparent;"]),
    (both("::drop-down"),
     ["subcontrol-origin: padding;",
      "subcontrol-position: top right;",
      "width: 20px;",
      "border-radius: 0px;",
      "border-left-width: 0px;",
      "border-left-color: #7a7a7a;",
      "border-left-style: solid;",
      "border-top-right-radius: 0px;",
      "border-bottom-right-radius: 0px;"]),
    (both("::down-arrow"),
     ["image: url(:/images/down-arrow.png);",
      "height: 10px;",
      "width: 10px;"]),
    (both("::down-arrow:disabled"), ["height: 0px;", "width: 0px;"]),
    (["QComboBox::down-arrow:on", "QComboBox::down-arrow:hover",
      "QComboBox::down-arrow:focus", "QDateEdit::down-arrow:on",
      "QDateEdit::down-arrow:hover", "QDateEdit::down-arrow:focus"],
     ["image: url(:/images/down-arrow.png);"]),
    (["QPushButton"], PUSH_BUTTON),
    (["QPushButton:hover"], [BLUE_HOVER]),
    (["QPushButton:pressed"], [PRESSED]),
    (["QPushButton:disabled"], [GREY_LINEAR]),
    (["QTimeEdit"],
     ["color: #000000;",
      "border: 1px solid #7a7a7a;",
      "border-radius: 0px;",
      "background-color: #ffffff;",
      "font: 9pt 'Arial';",
      "font: italic;",
      "font-weight: bold;"]),
    (["QTimeEdit::disabled"], [GREY_LINEAR]),
    (["QLineEdit", "QProgressBar"],
     ["color: #000000;",
      "border: 1px solid #7a7a7a;",
      "border-radius: 0px;",
      "background-color: #ffffff;",
      "font: 9pt 'Arial';"]),
    (['QLineEdit[readOnly="true"]'],
     ["color: #7a7a7a;",
      "background-color: #f7f7f7;"]),
    (["QSpinBox"],
     ["color: #000000;",
      "border: 1px solid #7a7a7a;",
      "border-radius: 0px;",
      "background-color: #ffffff;",
      "font-weight: normal;",
      "border-top-width: 0px;"]),
    (["QSpinBox::disabled"], [GREY_LINEAR]),
    (LIVE_PARTS + ["#labelTopLeqMin::disabled",
                   "#labelTopLeqSec::disabled",
                   "#labelBottomLeftLeqMin::disabled",
                   "#labelBottomLeftLeqSec::disabled",
                   "#labelBottomRightLeqMin::disabled",
                   "#labelBottomRightLeqSec::disabled"],
     ["color: #595959;"]),
    (["#mainFrameTopDisplay"], PANEL),
    (["#labelTopDisplayFilter"], ["color: black;", "font:  bold 90pt 'Arial';"]),
    (["#lcdNumberTopDisplay", "#lcdDisplayTopLeq"], ["color: black;"]),
    (["#labelTopLeq"],
     ["color: black;", "font: 36pt 'Arial';", "font-weight: bold;"]),
    (["#labelTopLeqMin", "#labelTopLeqSec"],
     ["color: black;", "font: 20pt 'Arial';", "font-weight: bold;"]),
    (["QProgressBar#progressBarVu"], ["height:30px;"] + PANEL),
    (["QProgressBar::chunk#progressBarVu"],
     ["border-radius: 10px;",
      "width: 20px;",
      "height: 20px;",
      "margin: 5px;",
      "background-color: black;"]),
    (["#progressBarVu::chunk::disabled"], ["background-color: #595959;"]),
    (["#mainFrameBottomLeftDisplay"], PANEL),
    (["#labelBottomLeftDisplayFilter"],
     ["color: black;", "font:  bold 36pt 'Arial';"]),
    (["#labelBottomLeftLeq"],
     ["color: black;", "font: 18pt 'Arial';", "font-weight: bold;"]),
    (["#labelBottomLeftLeqMin", "#labelBottomLeftLeqSec",
      "#labelBottomRightLeqMin", "#labelBottomRightLeqSec"],
     ["color: black;", "font: 14pt 'Arial';", "font-weight: bold;"]),
    (["#lcdDisplayBottomLeftLeq", "#lcdNumberBottomLeftDisplay"],
     ["color: black;"]),
    (["#mainFrameBottomRightDisplay"], PANEL),
    (["#labelBottomRightDisplayFilter"],
     ["color: black;", "font:  bold 36pt 'Arial';"]),
    (["#labelBottomRightLeq"],
     ["color: black;", "font: 18pt 'Arial';", "font-weight: bold;"]),
    (["#lcdDisplayBottomRightLeq", "#lcdNumberBottomRightDisplay"],
     ["color: black;"]),
    (["#progressBarFirmwareUpdate::chunk"],
     [BLUE_GRADIENT, "border-radius: 2px;"]),
    (["QSlider"], ["border: 1px solid #7a7a7a;", "border-radius: 7px;"]),
    (["QSlider::groove:horizontal"],
     ["border: 7px solid #7a7a7a;",
      "margin: 0px 0;",
      "border-radius: 7px;"]),
    (["QSlider::handle:horizontal"],
     ["background: #000000;",
      "border: 3px solid #7a7a7a;",
      "width: 5px;",
      "margin: -10px 0;",
      "border-radius: 3px;"]),
    (["QSlider::add-page:horizontal", "QSlider::sub-page:horizontal"],
     [YELLOW_FILL, "border-radius: 6px;"]),
    (["QSlider::sub-page:horizontal:disabled",
      "QSlider::add-page:horizontal:disabled"],
     [GREY_LINEAR, "border-radius: 6px;"]),
    (sliders("horizontalSliderGrYe", "add-page"),
     [YELLOW_FILL, "border-radius: 6px;"]),
    (sliders("horizontalSliderGrYe", "sub-page"),
     ["background-color: qlineargradient(spread:pad, x1:0, y1:0.5, x2:0, "
      "y2:1, stop:0 rgb(167, 255, 135), stop:1 #c0c0c0);",
      "border-radius: 6px;"]),
    (sliders("horizontalSliderYeRd", "sub-page"),
     [YELLOW_FILL, "border-radius: 6px;"]),
    (sliders("horizontalSliderYeRd", "add-page"),
     ["background-color: qlineargradient(spread:pad, x1:0, y1:0.5, x2:0, "
      "y2:1, stop:0 rgba(255, 105, 105, 255), stop:1 #c0c0c0);",
      "border-radius: 6px;"]),
    (["clsEqSlider:hover"], [BLUE_HOVER]),
]

FRAMES = {
    "frameBorderLeft": "background-color: #7c7c7c;",
    "frameCenter": "background-color: #f0f0f0;",
    "frameLogo": "background-color: #f3f3f3;",
    "frameStackedWidgetMenu": "background-color: #ffffff;",
    "frameStackedWidgetControls": "background-color: #f7f7f7;",
    "frameBorderRight": "background-color: #7c7c7c;",
    "frameBorderBottom": "background-color: #7c7c7c;",
}

TIME_SLOTS = [(["QSpinBox"], ["border: 1px solid #7a7a7a;"])]

NETWORK = [
    (["QLineEdit:disabled"],
     ["background-color:#f7f7f7;", "color: #787878;"]),
    (["QLineEdit:enabled"],
     ["background-color: #ffffff;", "color: #000000;"]),
]

SUPPORT_LOCAL = [(["#labelSupportLocal"], ["font-weight: bold;"])]

CONNECT_STATE = [
    (["#labelConnectState"],
     ["background-color: qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, "
      "stop:0 limegreen, stop:1 rgb(150, 255, 144));",
      "border-radius: 10px;"]),
    (["#labelConnectState::disabled"],
     ["background-color: qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, "
      "stop:0 red, stop:1 orangered);",
      "border-radius: 10px;"]),
]

CONNECT_TEXT = [
    (["#labelConnectText"],
     ["font: 9pt 'Arial';",
      "font-weight: bold;",
      "color: #ffffff;",
      "border: 2px solid #ffffff;",
      "border-radius: 6px;"]),
]

RESULT_TEXT = [
    (["#labelResultText"],
     ["font: 10pt 'Arial';",
      "font-weight: bold;",
      "color: darkred;",
      "border: 2px solid darkred;",
      "border-radius: 6px;"]),
]


def sheet(rules):
    """The sheet text: selectors joined by commas, one declaration a line."""
    out = []
    for selectors, declarations in rules:
        out.append(",\n".join(selectors))
        out.append("{")
        out.extend("    " + d for d in declarations)
        out.append("}")
        out.append("")
    return "\n".join(out).rstrip("\n") + "\n"


def frame_sheet(name):
    return sheet([(["#" + name], [FRAMES[name]])])
