#!/usr/bin/python3
"""The window robot: starts the real application on this display and accessibility bus, walks
it through every screen it can reach and, on each, toggles dark mode and the language and (in
the full mode) presses every accessible action and clicks the centre of every visible control.
After every step the process must still run and answer over the accessibility bus, and every
pop-up window it opened must lie on the screen, inside the application's window.

Usage: window_robot.py APPLICATION WORK_FOLDER [--mode full|toggles] [--seed N]

The mail relay and the package server are loopback stand-ins started here, and a stand-in
xdg-open comes first on the PATH, so no press sends mail, opens a browser or reaches the
network. The order of the steps is fixed; --seed fixes the order of the clicks within a screen
when it is shuffled (the default, 0, keeps the tree's order). The step that fails is printed
with its number, screen and control, and the tail of the application's output (a sanitizer's
report) follows it.
"""
import argparse
import ctypes
import ctypes.util
import os
import random
import re
import subprocess
import sys
import time
import traceback
import zipfile

import pyatspi
from gi.repository import Atspi, GLib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", "..", ".."))
APP_NAME = "korv_briefing_to_vyr_briefing"
LANGUAGES = ("Nederlands", "English")
# Controls found by role and name, in both languages; the dark-mode switch by its name's word.
DARK_MODE = re.compile(r"dark|light|donker|licht", re.IGNORECASE)
CHOOSE = re.compile(r"^(Selecteer een briefing|Select .*briefing)")
ADD = ("Taak toevoegen", "Add task", "Add to queue")
START = ("Start verwerking", "Start processing")
STOP = ("Stop verwerking", "Stop processing")
ABOUT = re.compile(r"^(Over|About) ")
FEEDBACK = ("Feedback",)
LOG = ("Logboek", "Log")
CLOSE_WORDS = re.compile(r"^(close|sluiten|annuleren|cancel|ok|terug|back)$", re.IGNORECASE)
INTERACTIVE = {
    "push button", "toggle button", "check box", "radio button", "combo box", "menu item",
    "list item", "link", "page tab", "text", "spin button", "slider", "scroll bar",
    "check menu item", "radio menu item", "entry", "password text", "table cell",
}

SWITCH_ROLES = ("push button", "toggle button", "check box")
ESCAPE = 0xFF1B


class Failure(Exception):
    pass


# ----------------------------------------------------------------------------- the X server

class _Attributes(ctypes.Structure):
    _fields_ = [
        ("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
        ("height", ctypes.c_int), ("border_width", ctypes.c_int), ("depth", ctypes.c_int),
        ("visual", ctypes.c_void_p), ("root", ctypes.c_ulong), ("c_class", ctypes.c_int),
        ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
        ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
        ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
        ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
        ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
        ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
        ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p),
    ]


class Display:
    """The top-level windows of the X display, as the server places them."""

    IS_VIEWABLE = 2

    def __init__(self):
        self.x = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XQueryTree.argtypes = [
            ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
            ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
            ctypes.POINTER(ctypes.c_uint)]
        self.x.XGetWindowAttributes.argtypes = [
            ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(_Attributes)]
        self.x.XFree.argtypes = [ctypes.c_void_p]
        self.x.XInternAtom.restype = ctypes.c_ulong
        self.x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        self.x.XGetWindowProperty.argtypes = [
            ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
            ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
            ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
            ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
        self.x.XSetErrorHandler.argtypes = [ctypes.c_void_p]
        # A window may go between listing and asking: ignore the server's BadWindow.
        self._handler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(
            lambda d, e: 0)
        self.x.XSetErrorHandler(ctypes.cast(self._handler, ctypes.c_void_p))
        self.display = self.x.XOpenDisplay(None)
        if not self.display:
            raise Failure("cannot open the X display " + os.environ.get("DISPLAY", "?"))
        self.root = self.x.XDefaultRootWindow(self.display)
        self.type_atom = self.x.XInternAtom(self.display, b"_NET_WM_WINDOW_TYPE", 0)
        self.tooltip_atom = self.x.XInternAtom(
            self.display, b"_NET_WM_WINDOW_TYPE_TOOLTIP", 0)
        root_attributes = _Attributes()
        self.x.XGetWindowAttributes(self.display, self.root, ctypes.byref(root_attributes))
        self.screen = (0, 0, root_attributes.width, root_attributes.height)

    def _is_tooltip(self, window):
        actual_type = ctypes.c_ulong()
        actual_format = ctypes.c_int()
        count = ctypes.c_ulong()
        after = ctypes.c_ulong()
        data = ctypes.c_void_p()
        if self.x.XGetWindowProperty(
                self.display, window, self.type_atom, 0, 16, 0, 4, ctypes.byref(actual_type),
                ctypes.byref(actual_format), ctypes.byref(count), ctypes.byref(after),
                ctypes.byref(data)) != 0 or not data.value:
            return False
        atoms = ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))
        found = any(atoms[i] == self.tooltip_atom for i in range(count.value))
        self.x.XFree(data)
        return found

    def windows(self):
        """{window: (x, y, width, height)} of the viewable top-level windows but tool tips."""
        root = ctypes.c_ulong()
        parent = ctypes.c_ulong()
        children = ctypes.POINTER(ctypes.c_ulong)()
        count = ctypes.c_uint()
        if not self.x.XQueryTree(self.display, self.root, ctypes.byref(root),
                                 ctypes.byref(parent), ctypes.byref(children),
                                 ctypes.byref(count)):
            return {}
        found = {}
        for i in range(count.value):
            window = children[i]
            attributes = _Attributes()
            if not self.x.XGetWindowAttributes(self.display, window, ctypes.byref(attributes)):
                continue
            if attributes.map_state != self.IS_VIEWABLE or self._is_tooltip(window):
                continue
            found[window] = (attributes.x, attributes.y, attributes.width, attributes.height)
        if children:
            self.x.XFree(children)
        return found


def inside(inner, outer):
    ix, iy, iw, ih = inner
    ox, oy, ow, oh = outer
    return ix >= ox and iy >= oy and ix + iw <= ox + ow and iy + ih <= oy + oh


# ----------------------------------------------------------------------------- the robot

class Robot:
    def __init__(self, args):
        self.args = args
        self.mode = args.mode
        self.work = args.work
        self.step_number = 0
        self.screen = "start"
        self.random = random.Random(args.seed)
        self.helpers = []
        self.app = None
        self.app_log = os.path.join(self.work, "app.log")
        self.display = None
        self.main_window = None
        self.started = time.time()
        self.screens_done = []
        self.snapshot = None
        self.language_rows = {}
        self.keep = set()  # the screen's own windows (its dialog), left open between steps

    # --- helpers and the application

    def start_helper(self, arguments, ready):
        """Starts a loopback helper by absolute path; `ready` reads its first line."""
        process = subprocess.Popen(["/usr/bin/python3"] + arguments, stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL, text=True)
        self.helpers.append(process)
        line = process.stdout.readline().strip()
        value = ready(line)
        if not value:
            raise Failure("a helper did not start: %s said %r" % (arguments[0], line))
        return value

    def prepare(self):
        work = self.work
        self.home = os.path.join(work, "home")
        self.briefings = os.path.join(work, "briefings")
        for folder in ("home/Documents", "home/Downloads", "home/.config", "briefings",
                       "bin", "mail", "run"):
            os.makedirs(os.path.join(work, folder), exist_ok=True)
        relay_port = self.start_helper(
            [os.path.join(ROOT, "pkg_simple_runner/tests/data/smtp_peer.py"),
             os.path.join(work, "mail")],
            lambda line: int(line) if line.isdigit() else 0)
        self.server_log = os.path.join(work, "package_server.log")
        open(self.server_log, "w").close()
        server_port = self.start_helper(
            [os.path.join(ROOT, "pkg_widgets/tests/data/package_server.py"), "[]",
             self.server_log],
            lambda line: int(line[5:]) if line.startswith("PORT ") else 0)
        # The application reads these from app_qv.env in its working folder (over the
        # environment), so both places say the same.
        self.env_file = os.path.join(work, "run", "app_qv.env")
        with open(self.env_file, "w", encoding="utf-8") as out:
            out.write("PUBLISH_TO=http://127.0.0.1:%d\n" % server_port)
            out.write("QV_MAIL_RELAY=127.0.0.1\nQV_MAIL_PORT=%d\n" % relay_port)
        self.opened_log = os.path.join(work, "xdg-open.log")
        opener = os.path.join(work, "bin", "xdg-open")
        with open(opener, "w", encoding="utf-8") as out:
            out.write("#!/bin/sh\nprintf '%%s\\n' \"$*\" >> '%s'\nexit 0\n" % self.opened_log)
        os.chmod(opener, 0o755)
        self.environment = dict(os.environ)
        self.environment.update({
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_DATA_HOME": os.path.join(self.home, ".local/share"),
            "PATH": os.path.join(work, "bin") + ":" + os.environ.get("PATH", "/usr/bin:/bin"),
            "PUBLISH_TO": "http://127.0.0.1:%d" % server_port,
            "QV_MAIL_RELAY": "127.0.0.1",
            "QV_MAIL_PORT": str(relay_port),
            "QT_QPA_PLATFORM": "xcb",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_ACCESSIBILITY": "1",
        })
        self.environment.pop("BROWSER", None)
        # The briefings: one that converts (the robot's only office-suite run) and one that
        # fails at once, written here as office programs store a workbook.
        self.good = os.path.join(self.briefings, "2026wk12_korv.xlsx")
        # Rows enough that the run lasts while the robot toggles during it, on a loaded machine
        # under the sanitizers too (10,000 rows were over before the robot came to toggle).
        write_workbook(self.good, [
            ["Nr", "Merk", "Artikel", "Tekst", "Van", "Voor", "Actie 1", "Actie 2", "Gift",
             "Disclaimer", "Looptijd", "Schapkaart", "OTC kaart", "Wobbler"],
        ] + [[str(n), "Kaas", "Jong %d" % n, "Lekker", "2,99", "1,99", "1+1", "", "", "",
              "wk12", "1", "0", "1"] for n in range(1, 40001)], numbers={0, 11, 12, 13})
        self.bad = os.path.join(self.briefings, "2026wk13_korv.xlsx")
        with open(self.bad, "wb") as out:
            out.write(b"not a workbook")

    def launch(self):
        self.app = subprocess.Popen([os.path.abspath(self.args.application)], cwd=os.path.join(self.work, "run"),
                                    env=self.environment, stdout=open(self.app_log, "w"),
                                    stderr=subprocess.STDOUT)
        self.display = Display()
        self.until("the application on the accessibility bus", self.application, 120)
        self.until("the window on the display", lambda: self.display.windows(), 60)
        self.until("the runner page", lambda: self.find_any("push button", CHOOSE), 120)
        windows = self.display.windows()
        self.main_window = max(windows.items(), key=lambda item: item[1][2] * item[1][3])
        self.baseline = set(windows)

    def stop(self):
        if self.app is not None and self.app.poll() is None:
            self.app.terminate()
            try:
                self.app.wait(20)
            except subprocess.TimeoutExpired:
                self.app.kill()
        for helper in self.helpers:
            helper.kill()
            helper.wait()

    # --- the accessibility tree

    def application(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            node = desktop.getChildAtIndex(i)
            if node is not None and node.name == APP_NAME:
                return node
        return None

    def nodes(self, root=None):
        """The showing nodes below `root` (the application), parents first. A top-level copy
        of the window's page (a second path to the embedded page) is walked once."""
        root = root or self.application()
        stack = [root]
        while stack:
            node = stack.pop()
            if node is None:
                continue
            try:
                is_app = node.getRole() == pyatspi.ROLE_APPLICATION
                if not is_app and not node.getState().contains(pyatspi.STATE_SHOWING):
                    continue
                count = node.childCount
                children = [node.getChildAtIndex(i) for i in range(count)]
                if is_app:
                    children = self.without_copies(children)
            except GLib.GError:
                continue
            yield node
            stack.extend(reversed(children))

    def without_copies(self, tops):
        kept = []
        boxes = []
        for top in tops:
            if top is None:
                continue
            box = self.extents(top)
            if top.getRoleName() == "layered pane" and box in boxes:
                continue
            boxes.append(box)
            kept.append(top)
        return kept

    def listing(self, root=None):
        """(role, name, node) of the showing nodes: the step's snapshot when one is held."""
        if self.snapshot is not None and root is None:
            return self.snapshot
        found = []
        for node in self.nodes(root):
            try:
                found.append((node.getRoleName(), node.name or "", node))
            except GLib.GError:
                continue
        return found

    def usable(self, node):
        try:
            state = node.getState()
            return state.contains(pyatspi.STATE_SHOWING) \
                and not state.contains(pyatspi.STATE_DEFUNCT)
        except GLib.GError:
            return False

    @staticmethod
    def extents(node):
        try:
            box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            return (box.x, box.y, box.width, box.height)
        except (NotImplementedError, GLib.GError):
            return None

    @staticmethod
    def actions(node):
        try:
            action = node.queryAction()
            return [action.getName(i) for i in range(action.nActions)]
        except (NotImplementedError, GLib.GError):
            return []

    def find_any(self, role, names, root=None):
        for node_role, name, node in self.listing(root):
            if node_role == role and self.named(name, names):
                return node
        return None

    @staticmethod
    def named(name, names):
        if isinstance(names, re.Pattern):
            return bool(names.search(name))
        return name in names

    def top_dialog(self):
        """The last showing dialog window of the application, or None."""
        app = self.application()
        dialogs = [top for top in (app.getChildAtIndex(i) for i in range(app.childCount))
                   if top is not None and top.getRoleName() == "dialog" and self.usable(top)]
        return dialogs[-1] if dialogs else None

    def controls(self, root=None):
        """The visible controls below `root`, each once (the same role, name and place count
        as one), in the tree's order: [(role, name, extents, node)]."""
        seen = set()
        found = []
        for node in self.nodes(root):
            try:
                role = node.getRoleName()
                name = node.name or ""
            except GLib.GError:
                continue
            box = self.extents(node)
            if box is None or box[2] <= 0 or box[3] <= 0:
                continue
            actions = self.actions(node)
            if role not in INTERACTIVE and not [a for a in actions if a != "SetFocus"]:
                continue
            key = (role, name, box)
            if key in seen:
                continue
            seen.add(key)
            found.append((role, name, box, node))
        return found

    # --- waiting, input, checks

    def until(self, what, find, seconds=60):
        deadline = time.time() + seconds
        while time.time() < deadline:
            self.check_running()
            try:
                found = find()
            except GLib.GError:
                found = None
            if found:
                return found
            time.sleep(0.1)
        raise Failure("timed out after %d s waiting for %s" % (seconds, what))

    def check_running(self):
        if self.app is not None and self.app.poll() is not None:
            raise Failure("the application ended (exit status %s)" % self.app.returncode)

    def check_answering(self):
        """The process runs and its accessibility tree answers within the bus's time-out."""
        self.check_running()
        try:
            app = self.application()
            if app is None:
                try:
                    self.app.wait(10)
                except subprocess.TimeoutExpired:
                    pass
                self.check_running()
                raise Failure("the application left the accessibility bus")
            frame = app.getChildAtIndex(0)
            frame.getState()
            frame.name
        except GLib.GError as error:
            self.check_running()
            raise Failure("the application does not answer over the accessibility bus: %s"
                          % error.message)

    def popups(self):
        """The viewable top-level windows other than the main window: {window: box}."""
        return {w: box for w, box in self.display.windows().items()
                if w != self.main_window[0]}

    def opened(self):
        """The windows opened since the screen was reached: {window: box}."""
        return {w: box for w, box in self.popups().items() if w not in self.keep}

    def settle(self):
        """Waits until the application answers and its set of windows holds still."""
        last = None
        deadline = time.time() + 5
        while time.time() < deadline:
            self.check_answering()
            now = self.popups()
            if now == last:
                return now
            last = now
            time.sleep(0.1)
        return last or {}

    def check_popups(self):
        window = self.main_window[1]
        for handle, box in self.popups().items():
            if not inside(box, self.display.screen):
                raise Failure("the pop-up window 0x%x at %r lies off the screen %r"
                              % (handle, box, self.display.screen))
            if not inside(box, window):
                raise Failure("the pop-up window 0x%x at %r lies outside the window %r"
                              % (handle, box, window))

    def click(self, box):
        x = box[0] + box[2] // 2
        y = box[1] + box[3] // 2
        pyatspi.Registry.generateMouseEvent(x, y, pyatspi.MOUSE_B1C)
        # Away from every control, so no tool tip stays open.
        pyatspi.Registry.generateMouseEvent(self.display.screen[2] - 5,
                                            self.display.screen[3] - 5, pyatspi.MOUSE_ABS)

    def key(self, keysym):
        pyatspi.Registry.generateKeyboardEvent(keysym, None, pyatspi.KEY_SYM)

    def do_action(self, node, name):
        action = node.queryAction()
        for i in range(action.nActions):
            if action.getName(i) == name:
                action.doAction(i)
                return
        raise Failure("no action %s on %s '%s'" % (name, node.getRoleName(), node.name))

    # --- steps

    def step(self, what, action):
        self.step_number += 1
        label = "step %d [%s] %s" % (self.step_number, self.screen, what)
        print("%6.1f s  %s" % (time.time() - self.started, label), flush=True)
        try:
            action()
            self.settle()
            self.check_popups()
        except Failure as failure:
            raise Failure("%s: %s" % (label, failure)) from None
        except GLib.GError as error:
            try:
                self.check_running()
            except Failure as failure:
                raise Failure("%s: %s" % (label, failure)) from None
            raise Failure("%s: %s" % (label, error.message)) from None

    def close_popups(self):
        """Closes what the last step opened: Escape, then a closing button of a dialog."""
        for _ in range(3):
            if not self.opened():
                return
            self.key(ESCAPE)
            self.settle()
        for _ in range(3):
            if not self.opened():
                return
            dialog = self.top_dialog()
            button = dialog and next((n for r, nm, n in self.listing(dialog)
                                      if r == "push button" and CLOSE_WORDS.match(nm)
                                      and "Press" in self.actions(n)), None)
            if button is not None:
                self.do_action(button, "Press")
                self.settle()
        if self.opened():
            raise Failure("cannot close the pop-up windows at %r" % list(self.opened().values()))

    def language(self):
        return next((nm for r, nm, n in self.listing() if r == "combo box" and nm in LANGUAGES),
                    None)

    def toggle_language(self, overlay=False):
        """Opens the picker with a click and chooses the other language in its pop-up. Inside
        the open feedback overlay the page is scaled and the tree's places are not the
        screen's, so there the picker's own action opens the pop-up when a click does not.
        Behind an open dialog the window takes no clicks: there the picker and its entry are
        pressed through their accessible actions, as a screen reader would."""
        blocked = self.top_dialog() is not None
        before = self.language()
        if before is None:
            raise Failure("no language picker")
        combo = self.find_any("combo box", LANGUAGES)
        if combo is None or not self.usable(combo):
            raise Failure("the language picker went while the robot looked at it")
        if not combo.getState().contains(pyatspi.STATE_ENABLED):
            # While a pass is under way the picker is disabled: a click and its actions must
            # open nothing and leave the language as it is.
            self.click(self.extents(combo))
            for action in self.actions(combo):
                self.do_action(combo, action)
            self.settle()
            if self.opened():
                raise Failure("the disabled language picker opened %r"
                              % list(self.opened().values()))
            if self.language() != before:
                raise Failure("the disabled language picker changed the language")
            print("  (the language picker is disabled here; nothing opened or changed)")
            return
        other = LANGUAGES[1 - LANGUAGES.index(before)]
        rows = [self.language_rows[other]] if other in self.language_rows else [0, 1]
        for row in rows:
            combo = self.find_any("combo box", LANGUAGES)
            if blocked:
                self.do_action(combo, "ShowMenu")
            else:
                self.click(self.extents(combo))
            opened = self.until_or_none(lambda: self.settle() and self.opened(),
                                        2 if overlay else 5)
            if not opened and overlay and not blocked:
                self.do_action(self.find_any("combo box", LANGUAGES), "ShowMenu")
                opened = self.until_or_none(lambda: self.settle() and self.opened(), 5)
            if not opened:
                raise Failure("a click on the language picker opened no pop-up")
            self.check_popups()
            box = list(opened.values())[0]
            entry = next((n for r, nm, n in self.listing() if nm == other
                          and r in ("list item", "menu item", "push button")
                          and self.extents(n) and inside(self.extents(n), box)), None)
            if entry is not None:
                press = next((a for a in self.actions(entry) if a != "SetFocus"), None)
                if blocked and press is not None:
                    self.do_action(entry, press)
                else:
                    self.click(self.extents(entry))
            else:
                # The entries are not in the tree: one of the pop-up's two rows, top first
                # until the robot has learnt which row holds which language.
                x, y, w, h = box
                self.click((x, y + row * h // 2, w, h // 2))
            self.settle()
            self.close_popups()
            if self.until_or_none(lambda: self.language() == other, 5):
                self.language_rows[other] = row
                return
        raise Failure("the language stayed %s after choosing %s in the picker" % (before, other))

    def until_or_none(self, find, seconds):
        try:
            return self.until("", find, seconds)
        except Failure:
            self.check_running()
            return None

    def press_dark_mode(self):
        switch = self.dark_mode_switch()
        action = next((a for a in self.actions(switch) if a in ("Press", "Toggle")), None)
        if action is None:
            raise Failure("the dark-mode switch offers no press: %r" % self.actions(switch))
        self.do_action(switch, action)

    def dark_mode_switch(self):
        switch = next((n for r, nm, n in self.listing() if r in SWITCH_ROLES
                       and DARK_MODE.search(nm)), None)
        if switch is None:
            raise Failure("no dark-mode switch")
        return switch

    def toggles(self):
        """Dark mode on by a click and off by its action; the language there and back."""
        self.step("click the dark-mode switch",
                  lambda: self.click(self.extents(self.dark_mode_switch())))
        self.step("press the dark-mode switch", self.press_dark_mode)
        overlay = self.find_any("push button", OVERLAY_MODES) is not None
        self.step("choose the other language", lambda: self.toggle_language(overlay))
        self.step("choose the first language again", lambda: self.toggle_language(overlay))

    def everything(self, skip=()):
        """Presses every action and clicks every control of the screen, closing what opens
        and coming back to the screen after each; `skip` names controls left alone here.
        While a dialog is open, only its controls: the window behind it takes no input."""
        dialog = self.top_dialog()
        listed = self.controls(dialog)
        if self.args.seed:
            self.random.shuffle(listed)

        def again(role, name, box):
            return next((n for r, nm, b, n in self.controls(self.top_dialog())
                         if (r, nm, b) == (role, name, box)), None)

        for role, name, box, node in listed:
            if name in skip:
                continue
            if not self.usable(node):
                node = again(role, name, box)
                if node is None:
                    continue  # gone with an earlier press: the screen no longer shows it
            for action in self.actions(node):
                if not self.usable(node):
                    node = again(role, name, box)
                    if node is None:
                        break
                if action not in self.actions(node):
                    continue  # no longer offered (a button that disabled itself)
                self.step("%s on %s '%s' at %r" % (action, role, name, box),
                          lambda: self.do_action(node, action))
                self.back_to_screen()
            if node is None:
                continue
            self.step("click the centre of %s '%s' at %r" % (role, name, box),
                      lambda: self.click(box))
            self.back_to_screen()

    def back_to_screen(self):
        self.close_popups()
        self.snapshot = self.listing()
        try:
            there = self.holds()
        finally:
            self.snapshot = None
        if not there:
            print("  (back to the screen %s)" % self.screen, flush=True)
            self.reach()

    def reach(self):
        self.keep = set()
        self.enter()
        self.keep = set(self.settle())

    # --- the screens

    def visit(self, name, enter, holds, skip=(), presses=True, during=None):
        """Reaches the screen, toggles there and presses everything. `during` tells whether
        the screen's condition (a run) still holds: it must at the start of the toggles."""
        self.screen = name
        self.enter = enter
        self.holds = holds
        self.reach()
        if not holds():
            raise Failure("step %d [%s]: the screen is not there" % (self.step_number, name))
        if during is not None and not during():
            raise Failure("step %d [%s]: it ended before the toggles" % (self.step_number, name))
        self.toggles()
        if during is not None:
            print("  (after the toggles the %s screen %s)" % (
                name, "still holds" if during() else "has ended"), flush=True)
        if self.mode == "full" and presses:
            self.everything(skip)
        self.screens_done.append(name)


def write_workbook(path, rows, numbers=()):
    """A workbook of one sheet as office programs store one: shared strings, and integers in
    the `numbers` columns as numbers."""
    def column(index):
        letters = ""
        index += 1
        while index:
            index, rest = divmod(index - 1, 26)
            letters = chr(65 + rest) + letters
        return letters

    def escape(text):
        return (text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
                .replace('"', "&quot;"))

    main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
    rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
    strings = {}
    data = ""
    for r, row in enumerate(rows, 1):
        data += '<row r="%d">' % r
        for c, text in enumerate(row):
            if not text:
                continue
            ref = "%s%d" % (column(c), r)
            if c in numbers and text.isdigit() and not (len(text) > 1 and text[0] == "0"):
                data += '<c r="%s"><v>%s</v></c>' % (ref, text)
            else:
                index = strings.setdefault(text, len(strings))
                data += '<c r="%s" t="s"><v>%d</v></c>' % (ref, index)
        data += "</row>"
    shared = "".join('<si><t xml:space="preserve">%s</t></si>' % escape(t) for t in strings)
    parts = {
        "[Content_Types].xml":
            '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Types xmlns="http://'
            'schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" '
            'ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default '
            'Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.'
            'xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.'
            'sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="'
            'application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
            '<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.'
            'openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>',
        "_rels/.rels":
            '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Relationships xmlns="'
            'http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="'
            'rId1" Type="%s/officeDocument" Target="xl/workbook.xml"/></Relationships>' % rel,
        "xl/workbook.xml":
            '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<workbook xmlns="%s" '
            'xmlns:r="%s"><sheets><sheet name="Blad1" sheetId="1" r:id="rId1"/></sheets>'
            '</workbook>' % (main, rel),
        "xl/_rels/workbook.xml.rels":
            '<?xml version="1.0" encoding="UTF-8"?>\n<Relationships xmlns="http://schemas.'
            'openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="%s/'
            'worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rIdS" Type="%s/'
            'sharedStrings" Target="sharedStrings.xml"/></Relationships>' % (rel, rel),
        "xl/worksheets/sheet1.xml":
            '<?xml version="1.0"?>\n<worksheet xmlns="%s"><sheetData>%s</sheetData></worksheet>'
            % (main, data),
        "xl/sharedStrings.xml": '<sst xmlns="%s">%s</sst>' % (main, shared),
    }
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, text in parts.items():
            archive.writestr(name, text)


def dump(robot, out=sys.stdout):
    """Prints the visible tree, for finding one's way: role, name, actions, extents."""
    def walk(node, depth):
        try:
            enabled = node.getState().contains(pyatspi.STATE_ENABLED)
            print("  " * depth + "%s '%s' %s %s%s" % (node.getRoleName(), node.name,
                                                      robot.actions(node), robot.extents(node),
                                                      "" if enabled else " disabled"), file=out)
            for i in range(node.childCount):
                child = node.getChildAtIndex(i)
                if child is not None and child.getState().contains(pyatspi.STATE_SHOWING):
                    walk(child, depth + 1)
        except GLib.GError as error:
            print("  " * depth + "(gone: %s)" % error.message, file=out)
    walk(robot.application(), 0)
    print("windows: %r" % robot.display.windows(), file=out)


# ----------------------------------------------------------------------------- the screens

LICENCES = ("Licenties bekijken", "View licenses", "View licences")
LICENCE_PAGE = re.compile(r"^Licen")
OVERLAY_MODES = ("Navigate", "Draw", "Navigeren", "Tekenen")
OVERLAY_CLOSE = re.compile(r"close|sluit", re.IGNORECASE)
QUEUED = re.compile(r"^(Taken|Tasks): (\d+)$")
SHEET = re.compile(r"wrong|mis", re.IGNORECASE)


class Screens:
    """The screens in the robot's fixed order: how to reach each and how to know it is there."""

    def __init__(self, robot):
        self.r = robot

    # --- what is on the screen

    def dialog(self, names):
        """The showing dialog holding a button of `names`."""
        app = self.r.application()
        for i in range(app.childCount):
            top = app.getChildAtIndex(i)
            if top is not None and top.getRoleName() == "dialog" \
                    and self.r.find_any("push button", names, top) is not None:
                return top
        return None

    def overlay_open(self):
        return self.r.find_any("push button", OVERLAY_MODES) is not None

    def mode_active(self, names):
        """The overlay's mode button of `names` is the current one (it offers no press)."""
        button = self.r.find_any("push button", names)
        return button is not None and "Press" not in self.r.actions(button)

    def queued(self):
        name = next((nm for r, nm, n in self.r.listing() if r == "push button"
                     and QUEUED.match(nm)), None)
        return int(QUEUED.match(name).group(2)) if name is not None else 0

    def pressable(self, names):
        button = self.r.find_any("push button", names)
        return button is not None and "Press" in self.r.actions(button)

    def busy(self):
        """A pass is under way: its progress bars show."""
        return any(r == "progress bar" for r, nm, n in self.r.listing())

    def log_lines(self):
        log = self.r.find_any("list", LOG)
        try:
            return int((log.description or "").split()[0])
        except (AttributeError, ValueError, IndexError):
            return -1

    # --- getting there

    def close_overlay(self):
        if not self.overlay_open():
            return
        self.r.key(ESCAPE)
        if self.r.until_or_none(lambda: not self.overlay_open(), 3):
            return
        button = next(n for n in self.r.nodes() if n.getRoleName() == "push button"
                      and OVERLAY_CLOSE.search(n.name or "") and "Press" in self.r.actions(n))
        self.r.do_action(button, "Press")
        self.r.until("the feedback overlay to close", lambda: not self.overlay_open(), 10)

    def home(self):
        self.r.close_popups()
        self.close_overlay()

    def press(self, names, what):
        button = self.r.until(what, lambda: self.r.find_any("push button", names)
                              if self.pressable(names) else None, 30)
        self.r.do_action(button, "Press")

    def choose(self, path):
        """The form's folder button, then the path typed into the file dialog."""
        self.press(CHOOSE, "the briefing selector")
        dialog = self.r.until("the file dialog", lambda: next(
            (n for n in self.r.nodes() if n.getRoleName() == "dialog"), None), 30)
        field = self.r.until("the file dialog's name field", lambda: next(
            (n for n in self.r.nodes(dialog) if n.getRoleName() == "text"
             and re.search("name|naam", n.name or "", re.IGNORECASE)), None), 30)
        field.queryEditableText().setTextContents(path)
        button = self.r.until("the file dialog's open button", lambda: next(
            (n for n in self.r.nodes(dialog) if n.getRoleName() == "push button"
             and (n.name or "").replace("&", "") in ("Open", "Openen")
             and "Press" in self.r.actions(n)), None), 30)
        self.r.do_action(button, "Press")
        self.r.until("the chosen file in the form", lambda: self.r.find_any(
            "label", (os.path.basename(path),)), 30)
        self.r.until("the file dialog to close", lambda: not self.r.popups(), 30)

    def idle(self):
        self.home()

    def idle_holds(self):
        return (self.r.find_any("push button", CHOOSE) is not None and not self.r.popups()
                and not self.overlay_open())

    def about(self):
        self.home()
        self.press(ABOUT, "the about button")
        self.r.until("the about box", lambda: self.dialog(LICENCES), 30)

    def about_holds(self):
        return self.dialog(LICENCES) is not None and len(self.r.popups()) == 1

    def licences(self):
        self.about()
        self.r.do_action(self.r.find_any("push button", LICENCES, self.dialog(LICENCES)),
                         "Press")
        self.r.until("the licence page", self.licences_holds, 30)

    def licences_holds(self):
        dialog = self.r.top_dialog()
        return dialog is not None and bool(LICENCE_PAGE.match(dialog.name or ""))

    def open_overlay(self):
        self.home()
        # A press while the overlay is still sliding shut is not taken: press again.
        for _ in range(3):
            self.press(FEEDBACK, "the feedback button")
            if self.r.until_or_none(self.overlay_open, 10):
                break
        self.r.until("the feedback overlay", self.overlay_open, 10)

    def feedback(self, mode):
        # The overlay can be on its way out when this starts (a Submit sends the note and
        # closes it; on a loaded machine its buttons stay listed for a while): wait until the
        # mode button can be pressed or the overlay has gone, and open it again when it has.
        for _ in range(3):
            if not self.overlay_open() or self.r.popups():
                self.open_overlay()
            if self.mode_active(mode):
                break
            self.r.until_or_none(lambda: self.pressable(mode) or not self.overlay_open(), 30)
            button = self.r.find_any("push button", mode) if self.pressable(mode) else None
            if button is None:
                continue
            self.r.do_action(button, "Press")
            if self.r.until_or_none(lambda: self.mode_active(mode), 10):
                break
        self.r.until("the mode " + mode[0], lambda: self.mode_active(mode), 10)
        self.r.until("the feedback sheet", lambda: self.r.find_any("text", SHEET), 10)

    def feedback_holds(self, mode):
        return (self.overlay_open() and self.mode_active(mode) and not self.r.popups()
                and self.r.find_any("text", SHEET) is not None)

    def chosen(self, path):
        self.home()
        self.choose(path)
        self.r.until("an enabled add button", lambda: self.pressable(ADD), 30)

    def chosen_holds(self, path):
        return (self.idle_holds() and self.pressable(ADD)
                and self.r.find_any("label", (os.path.basename(path),)) is not None)

    def run(self, paths):
        """Queues `paths` and starts processing; returns once the pass has begun."""
        self.home()
        for path in paths:
            self.choose(path)
            before = self.queued()
            self.press(ADD, "an enabled add button")
            self.r.until("the task in the queue", lambda: self.queued() >= max(before, 1), 30)

    def queued_two(self):
        self.run([self.r.good, self.r.bad])
        self.r.until("two queued tasks", lambda: self.queued() == 2, 30)

    def queued_two_holds(self):
        return self.idle_holds() and self.queued() == 2 and self.pressable(START)

    def wait_for_pass_end(self, lines_before):
        self.r.until("the pass to end", lambda: not self.busy() and self.pressable(START)
                     and self.log_lines() != lines_before, 300)



def walk(robot):
    r = robot
    s = Screens(r)
    r.visit("idle", s.idle, s.idle_holds)
    r.visit("about box", s.about, s.about_holds)
    r.visit("licence page", s.licences, s.licences_holds)
    r.visit("feedback overlay, draw mode, sheet open", lambda: s.feedback(("Draw", "Tekenen")),
            lambda: s.feedback_holds(("Draw", "Tekenen")))
    r.visit("feedback overlay, navigate mode, sheet open",
            lambda: s.feedback(("Navigate", "Navigeren")),
            lambda: s.feedback_holds(("Navigate", "Navigeren")))
    r.visit("a file chosen", lambda: s.chosen(r.bad), lambda: s.chosen_holds(r.bad),
            skip=ADD)

    # The failed briefing: queued alone and run; it fails before the office suite is asked.
    def failed():
        s.home()
        if not s.pressable(START):
            s.run([r.bad])
        lines = s.log_lines()
        s.press(START, "an enabled start button")
        s.wait_for_pass_end(lines)
    r.visit("after a failed briefing", failed,
            lambda: s.idle_holds() and s.pressable(START) and not s.busy())

    r.visit("two queued", s.queued_two, s.queued_two_holds, skip=START)

    # The run: the good briefing is the robot's one office-suite conversion. The screen is
    # entered once; its presses stop when the pass ends.
    lines_before = s.log_lines()
    r.busy_seen = False

    def start():
        if r.busy_seen:
            return
        s.press(START, "an enabled start button")
        r.until("the pass under way", s.busy, 60)
        r.busy_seen = True
    r.visit("busy", start, lambda: s.busy() or r.busy_seen and not r.popups(), skip=STOP,
            during=s.busy)
    s.wait_for_pass_end(lines_before)
    base = r.good[: -len(".xlsx")]
    for suffix in ("_ZPT.tsv", "_ZPT_SPECS.tsv", "_ZPT.xlsx", "_ZPT_SPECS.xlsx"):
        if not os.path.isfile(base + suffix) or os.path.getsize(base + suffix) == 0:
            raise Failure("after the run: missing or empty %s" % (base + suffix))
    r.visit("after the summary", s.home, lambda: s.idle_holds() and not s.busy(), skip=START)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("application")
    parser.add_argument("work")
    parser.add_argument("--mode", choices=("full", "toggles"), default="full")
    parser.add_argument("--seed", type=int, default=0)
    args = parser.parse_args()
    # A call over the bus that gets no answer within this fails the step.
    Atspi.set_timeout(15000, 60000)
    robot = Robot(args)
    status = 0
    try:
        robot.prepare()
        robot.launch()
        walk(robot)
        mails = [n for n in os.listdir(os.path.join(args.work, "mail")) if n.endswith(".json")]
        print("ok: %d steps on %d screens in %.0f s (%s mode); mails at the loopback relay: %d;"
              " requests at the package server stand-in: %d; xdg-open calls: %d"
              % (robot.step_number, len(robot.screens_done), time.time() - robot.started,
                 args.mode, len(mails), sum(1 for _ in open(robot.server_log)),
                 sum(1 for _ in open(robot.opened_log)) if os.path.exists(robot.opened_log)
                 else 0))
    except Failure as failure:
        print("FAIL: %s" % failure, flush=True)
        status = 1
        try:
            print("---- the window's tree at the failure")
            dump(robot)
        except Exception:
            pass  # the application has gone
    except Exception:  # the robot's own fault: say where it was
        print("FAIL: step %d [%s]: the robot broke:" % (robot.step_number, robot.screen))
        traceback.print_exc(file=sys.stdout)
        status = 1
    finally:
        robot.stop()
        if status and os.path.exists(robot.app_log):
            with open(robot.app_log, encoding="utf-8", errors="replace") as log:
                tail = log.readlines()[-80:]
            print("---- the application's output (last lines)\n" + "".join(tail))
    return status


if __name__ == "__main__":
    sys.exit(main())
