#!/usr/bin/python3
# Reads the running program's main window as a screen reader gets it, over the accessibility
# bus: the window is a frame named by its title, each menu button is named by its caption as
# shown and described, and the banner picture is named. Exit status 0 when all hold.

import sys
import time

import pyatspi

MENU_CAPTIONS = [
    "ثبت نام آزمودني",  # Command1
    "اجراي تست",  # Command2
    "کليد گذاري",  # Command3
    "نمايش کد آزمودني",  # Command4
    "ماشين حساب",  # Command5
    "تنظيمات",  # Command9
    "درباره ما",  # Command11
    "خروج",  # Command6
]


def application(name, seconds=30):
    deadline = time.time() + seconds
    while time.time() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == name and app.childCount > 0:
                return app
        time.sleep(0.2)
    sys.exit("%s did not appear on the accessibility bus" % name)


def shown(node):
    if node.getState().contains(pyatspi.STATE_SHOWING):
        yield node
        for i in range(node.childCount):
            child = node.getChildAtIndex(i)
            if child is not None:
                yield from shown(child)


def main():
    window = application("Senvora").getChildAtIndex(0)
    faults = []
    if window.getRole() != pyatspi.ROLE_FRAME:
        faults.append("main window: role %s, not frame" % window.getRoleName())
    if window.name != "Senvora":
        faults.append("main window: named %r" % window.name)
    nodes = list(shown(window))
    buttons = {n.name: n for n in nodes if n.getRole() == pyatspi.ROLE_PUSH_BUTTON}
    for caption in MENU_CAPTIONS:
        if caption not in buttons:
            faults.append("no button named %r (buttons: %s)" % (caption, sorted(buttons)))
        elif not buttons[caption].description:
            faults.append("button %r: no description" % caption)
    images = [n for n in nodes if n.getRole() == pyatspi.ROLE_IMAGE]
    if not images or any("Senvora" not in n.name for n in images):
        faults.append("pictures named %r" % [n.name for n in images])
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
