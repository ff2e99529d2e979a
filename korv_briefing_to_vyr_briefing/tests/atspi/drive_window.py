#!/usr/bin/python3
"""Drives the application's window as assistive technology would: finds its controls by role
and name over the accessibility bus, chooses a briefing in the file dialog, adds it to the
queue, starts processing, waits for the summary and checks the import files.

Usage: drive_window.py BRIEFING.xlsx   (the application is running on the same bus)
"""
import os
import sys
import time

import pyatspi

BRIEFING = sys.argv[1]
BASE = BRIEFING[: -len(".xlsx")]
APP = "korv_briefing_to_vyr_briefing"


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def until(what, find, seconds=60):
    deadline = time.time() + seconds
    while time.time() < deadline:
        found = find()
        if found:
            return found
        time.sleep(0.2)
    fail("timed out waiting for " + what)


def nodes(root):
    stack = [root]
    while stack:
        node = stack.pop()
        if node is None:
            continue
        yield node
        try:
            stack.extend(node.getChildAtIndex(i) for i in range(node.childCount))
        except Exception:
            pass


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == APP:
            return app
    return None


def find(role, name, root=None, needs_action=False):
    for node in nodes(root or application()):
        try:
            if node.getRoleName() == role and node.name == name:
                if needs_action and not action_names(node):
                    continue
                return node
        except Exception:
            continue
    return None


def action_names(node):
    try:
        action = node.queryAction()
        return [action.getName(i) for i in range(action.nActions)]
    except NotImplementedError:
        return []


def press(node):
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i) == "Press":
            action.doAction(i)
            return
    fail("no Press action on " + node.name)


def texts(root):
    for node in nodes(root):
        try:
            yield node.name
        except Exception:
            continue


app = until("the application on the accessibility bus", application)
frame_title = "KORV - briefing omzetten naar VYR briefing"
until("the window titled " + frame_title, lambda: find("filler", frame_title))

# The form's folder button carries the hint; the interface starts in Dutch.
choose = until("the briefing selector", lambda: find("push button", "Selecteer een briefing"))
press(choose)

# The file-open dialog, in Dutch as the interface ("Bestandsnaam:", "Openen"): type the path
# into its file-name field and open it.
dialog = until("the file dialog", lambda: next(
    (n for n in nodes(application()) if n.getRoleName() == "dialog"), None))
field = until("the dialog's file-name field", lambda: next(
    (n for n in nodes(dialog) if n.getRoleName() == "text" and "naam" in (n.name or "").lower()),
    None))
field.queryEditableText().setTextContents(BRIEFING)
press(until("the dialog's Openen button", lambda: find("push button", "Openen", dialog, True)))

# The chosen file shows in the form; "Add to queue" becomes available.
until("the chosen file in the form", lambda: find("label", os.path.basename(BRIEFING)))
press(until("an enabled Add to queue", lambda: find("push button", "Taak toevoegen", None, True)))
press(until("an enabled Start processing", lambda: find("push button", "Start verwerking", None, True)))

# The summary: the briefing's name and "ok" in the log.
log = until("the log", lambda: find("list", "Logboek"))
# The log tells screen readers its number of lines ("N regels"); its rows are not exposed one
# by one. The run fills it with the header, the rows and the closing lines; when the pass ends
# it holds the summary: the briefing's name and "ok", two lines, and processing can start again.
def line_count():
    log = find("list", "Logboek")
    try:
        return int((log.description or "").split()[0])
    except (AttributeError, ValueError, IndexError):
        return -1


# The summary comes after the office suite has written the workbooks; the application allows it
# ten minutes a conversion, which a loaded machine may need.
OFFICE_SECONDS = 600
until("the run's lines in the log", lambda: line_count() > 2, 120)
until("the summary", lambda: line_count() == 2
      and find("push button", "Start verwerking", None, True), OFFICE_SECONDS)

for suffix in ("_ZPT.tsv", "_ZPT_SPECS.tsv", "_ZPT.xlsx", "_ZPT_SPECS.xlsx", ".log"):
    path = BASE + suffix
    if not os.path.isfile(path) or os.path.getsize(path) == 0:
        fail("missing or empty: " + path)
with open(BASE + "_ZPT.tsv", encoding="utf-8") as items:
    if "TP_KORV_001" not in items.read():
        fail("the items file holds no shelf card")
print("ok: the briefing was converted through the window's accessible controls")
