#!/usr/bin/env python3
"""Prints what a screen reader sees of the running game over the desktop's
accessibility bus: every object of its windows with its role, name, states,
value and label relations, one a line, indented by depth.

    atspi_walk.py [application name [window name]]   (default Quiltra, all)
    atspi_walk.py --press NAME    works the first control of the game named
                                  NAME exactly (menu items too)
    atspi_walk.py --play-keys [DIR]  plays the drawer's first piece home with
                                  keys alone (xdotool), steered by what the
                                  drawer says, printing each thing said and
                                  keeping screenshots in DIR when given

Exits 1 when the application is not on the bus, 3 when a control has no
name or two controls of one window share one.
"""

import sys
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

# The interface getters are deprecated in favour of ones not in every
# release yet.
warnings.simplefilter("ignore", DeprecationWarning)

CONTROL_ROLES = {
    "push button", "toggle button", "check box", "radio button", "combo box", "text", "spin button",
    "slider", "scroll bar", "progress bar", "list", "list item", "canvas", "entry",
}
STATES = ["checkable", "checked", "pressed", "selected", "focusable", "focused", "editable", "read_only"]


def states_of(acc):
    state_set = acc.get_state_set()
    return [s for s in STATES if state_set.contains(getattr(Atspi.StateType, s.upper()))]


def showing(acc):
    return acc.get_state_set().contains(Atspi.StateType.SHOWING)


def describe(acc):
    parts = [acc.get_role_name(), repr(acc.get_name())]
    description = acc.get_description()
    if description:
        parts.append("desc=" + repr(description))
    value = acc.get_value_iface()
    if value is not None:
        parts.append("value=%g of %g..%g" % (value.get_current_value(), value.get_minimum_value(),
                                            value.get_maximum_value()))
    for relation in acc.get_relation_set():
        if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY:
            parts.append("labelled-by=" + repr(relation.get_target(0).get_name()))
    states = states_of(acc)
    if states:
        parts.append("[" + " ".join(states) + "]")
    return " ".join(parts)


def walk(acc, depth, controls):
    for i in range(acc.get_child_count()):
        child = acc.get_child_at_index(i)
        if child is None or not showing(child) or child.get_role_name() == "menu bar":
            continue
        print("  " * depth + describe(child))
        if child.get_role_name() in CONTROL_ROLES:
            controls.append(child.get_name())
        walk(child, depth + 1, controls)


def find(acc, name):
    for i in range(acc.get_child_count()):
        child = acc.get_child_at_index(i)
        if child is None:
            continue
        if child.get_name() == name and child.get_action_iface() is not None:
            return child
        found = find(child, name)
        if found is not None:
            return found
    return None


def press(app, name):
    target = find(app, name)
    if target is None:
        print("nothing named %r" % name, file=sys.stderr)
        return 1
    action = target.get_action_iface()
    names = [action.get_action_name(i) for i in range(action.get_n_actions())]
    for wanted in ("press", "toggle", "activate", "Press", "Toggle"):
        if wanted in names:
            action.do_action(names.index(wanted))
            return 0
    print("%r has no press action: %s" % (name, names), file=sys.stderr)
    return 1


def application(name):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        candidate = desktop.get_child_at_index(i)
        if candidate is not None and candidate.get_name() == name:
            return candidate
    return None


def focused(acc):
    for i in range(acc.get_child_count()):
        child = acc.get_child_at_index(i)
        if child is None:
            continue
        if child.get_state_set().contains(Atspi.StateType.FOCUSED):
            return child
        found = focused(child)
        if found is not None:
            return found
    return None


def play_keys(app, shots):
    import re
    import subprocess
    import time

    said = []

    def key(*names):
        subprocess.run(["xdotool", "key", "--delay", "60"] + list(names), check=True)

    def heard(wanted=None):
        # What the focused surface says now, once it says something new (or
        # what it was asked for), a minute at most.
        end = time.time() + 60
        while True:
            acc = focused(app)
            if acc is not None:
                acc.clear_cache()
                text = acc.get_description()
                # A key not yet handled leaves the last thing said.
                if text and (not said or text != said[-1]) and (wanted is None or wanted in text):
                    said.append(text)
                    print("%s: %s" % (acc.get_name(), text))
                    return text
            if time.time() > end:
                raise SystemExit("nothing was said (last: %r)" % (said[-1] if said else None))
            time.sleep(0.1)

    def shot(name):
        if shots:
            subprocess.run(["import", "-window", "root", "%s/%s.png" % (shots, name)], check=True)

    for _ in range(8):
        key("Tab")
        time.sleep(0.3)
        acc = focused(app)
        if acc is not None and acc.get_name() == "存放區":
            break
    else:
        raise SystemExit("Tab never reached the drawer")
    heard("存放區第 1 片")
    shot("1-drawer-focus")
    key("Return")
    lifted = heard("已拿起")
    home = tuple(int(n) for n in re.search(r"第 (\d+) 列第 (\d+) 行", lifted).groups())
    text = lifted
    while "轉了" in text:
        key("r")
        text = heard("旋轉")
    # Where the body's centre lies, a cell at a key towards home.
    key("Right")
    text = heard("在")
    shot("2-lifted")
    for _ in range(40):
        where = re.search(r"在第 (\d+) 列第 (\d+) 行", text)
        if where is None:
            # Off the board: the way home, in cells.
            way = dict((w, int(n)) for w, n in re.findall(r"([左右上下]) (\d+) 格", text))
            step = next((w for w in "左右上下" if w in way), None)
            if step is None:
                raise SystemExit("no way home in %r" % text)
            key({"左": "Left", "右": "Right", "上": "Up", "下": "Down"}[step])
            text = heard("在")
            continue
        at = tuple(int(n) for n in where.groups())
        if at == home:
            break
        if at[1] != home[1]:
            key("Right" if at[1] < home[1] else "Left")
        else:
            key("Down" if at[0] < home[0] else "Up")
        text = heard("在")
    shot("3-at-home-lifted")
    key("Return")
    text = heard("已固定")
    time.sleep(0.5)
    shot("4-fixed")
    return 0


def main():
    if len(sys.argv) >= 2 and sys.argv[1] == "--play-keys":
        app = application("Quiltra")
        return play_keys(app, sys.argv[2] if len(sys.argv) > 2 else None) if app is not None else 1
    if len(sys.argv) == 3 and sys.argv[1] == "--press":
        app = application("Quiltra")
        return press(app, sys.argv[2]) if app is not None else 1
    wanted = sys.argv[1] if len(sys.argv) > 1 else "Quiltra"
    only = sys.argv[2] if len(sys.argv) > 2 else None
    app = application(wanted)
    if app is None:
        print("%s is not on the accessibility bus" % wanted, file=sys.stderr)
        return 1
    faults = 0
    for i in range(app.get_child_count()):
        window = app.get_child_at_index(i)
        if window is None or not showing(window) or (only and window.get_name() != only):
            continue
        print(describe(window))
        controls = []
        walk(window, 1, controls)
        nameless = [n for n in controls if not n.strip()]
        twice = sorted({n for n in controls if n.strip() and controls.count(n) > 1})
        if nameless:
            print("  ! %d control(s) without a name" % len(nameless))
        for name in twice:
            print("  ! %r named twice" % name)
        faults += len(nameless) + len(twice)
    return 3 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
