#!/usr/bin/python3
"""Reads and works the launcher's windows through the accessibility bus, as a
screen reader would. Prints one JSON object; exits 1 when what it waits for
doesn't come within its time."""
import json
import sys
import time

import pyatspi

CHECKBOXES = ["Smooth Motion", "Lower resolution when slow", "Exit minimizes to Tray", "Softer edges (faster)"]


def walk(node, depth=0):
    if node is None or depth > 60:
        return
    yield node
    try:
        count = node.childCount
    except Exception:
        return
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        yield from walk(child, depth + 1)


def apps(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and (not name or app.name == name):
            yield app


def text_of(node):
    try:
        t = node.queryText()
        return t.getText(0, t.characterCount)
    except Exception:
        return ""


def nodes(name):
    for app in apps(name):
        yield from walk(app)


def wait_for(found, seconds=60):
    """Asks again until there is an answer: the tree changes while it is read,
    and an object that went away meanwhile raises."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            result = found()
        except Exception:
            result = None
        if result is not None:
            return result
        time.sleep(0.2)
    return None


def page_state(app):
    boxes, links, texts = {}, [], []
    for n in nodes(app):
        role = n.getRole()
        if role == pyatspi.ROLE_CHECK_BOX and n.name in CHECKBOXES:
            boxes[n.name] = n.getState().contains(pyatspi.STATE_CHECKED)
        elif role == pyatspi.ROLE_LINK:
            links.append(n.name or text_of(n))
        t = text_of(n)
        if t:
            texts.append(t)
    if len(boxes) < 4:
        return None
    return {"checkboxes": [{"name": k, "checked": boxes[k]} for k in CHECKBOXES], "links": links, "texts": texts}


def find(app, role, name):
    for n in nodes(app):
        if n.getRole() == role and (n.name == name or text_of(n) == name):
            return n
    return None


def do_action(node):
    action = node.queryAction()
    action.doAction(0)


def press(app, role, name):
    node = find(app, role, name)
    if node is None:
        return None
    do_action(node)
    return True


def box_state(app):
    """The texts and windows in one walk; raises (and wait_for walks again)
    when an object goes away meanwhile, as the page beside the box changes."""
    texts, windows = [], []
    for n in nodes(app):
        t = text_of(n) or n.name
        if t:
            texts.append(t)
        if n.getRole() in (pyatspi.ROLE_DIALOG, pyatspi.ROLE_ALERT, pyatspi.ROLE_FRAME):
            windows.append(n.name)
    return {"texts": texts, "windows": windows}


def main():
    command, app = sys.argv[1], sys.argv[2]
    if command == "page":
        result = wait_for(lambda: page_state(app))
    elif command == "window":
        title = sys.argv[3]
        result = wait_for(lambda: {"title": title} if find(app, pyatspi.ROLE_FRAME, title) else None)
    elif command == "report-send":
        link = wait_for(lambda: find(app, pyatspi.ROLE_LINK, "Report a problem"))
        result = None
        if link is not None:
            do_action(link)
            send = wait_for(lambda: find(app, pyatspi.ROLE_PUSH_BUTTON, "Send"))
            if send is not None:
                do_action(send)
                status = wait_for(lambda: next((t for t in (text_of(n) for n in nodes(app))
                                                if t.startswith("Sent")), None))
                result = {"status": status} if status else None
    elif command == "answer":
        name = sys.argv[3]
        result = None
        if wait_for(lambda: find(app, pyatspi.ROLE_PUSH_BUTTON, name)) is not None:
            # The box's texts are read before the button closes it. Pressed
            # even when they can't be read: a box left open holds its caller.
            result = wait_for(lambda: box_state(app))
            if wait_for(lambda: press(app, pyatspi.ROLE_PUSH_BUTTON, name)) is None:
                result = None
    elif command == "texts":
        wanted = sys.argv[3:]
        def all_there():
            texts = [t for t in (text_of(n) for n in nodes(app)) if t]
            return {"texts": texts} if all(any(w in t for t in texts) for w in wanted) else None
        result = wait_for(all_there)
    elif command == "press-links":
        pressed = []
        for name in sys.argv[3:]:
            link = wait_for(lambda: find(app, pyatspi.ROLE_LINK, name))
            if link is None:
                break
            do_action(link)
            pressed.append(name)
        result = {"pressed": pressed} if len(pressed) == len(sys.argv) - 3 else None
    elif command == "report-form":
        def chosen():
            if find(app, pyatspi.ROLE_DIALOG, "Report a problem") is None:
                return None
            for n in nodes(app):
                if n.getRole() == pyatspi.ROLE_COMBO_BOX and n.name == "Which game?":
                    for item in walk(n):
                        if item is not n and item.getState().contains(pyatspi.STATE_SELECTED) and item.name:
                            return {"game": item.name}
            return None
        result = wait_for(chosen)
    else:
        result = None
    if result is None:
        print(json.dumps({"error": command + " not found"}))
        return 1
    print(json.dumps(result))
    return 0


if __name__ == "__main__":
    sys.exit(main())
