#!/usr/bin/python3
"""The window robot: starts the real application on this display and accessibility bus, walks
it through every screen it can reach and, on each, toggles dark mode and the language and (in
the full mode) presses every accessible action and clicks the centre of every visible control,
the queue list's rows and their trash buttons included. After every step the process must still
run, its window thread must answer a probe of the robot's own within the freeze limit, nothing may
have reached the error hook (its lines on standard error, a crash mail at the relay), every
pop-up window it opened must lie on the screen, inside the application's window, and so must the
overlays drawn inside the window (the queue list, notices, toasts). After each toggle its effect
is checked: the dark-mode switch's state and the window's background, the language of the
controls' names.

Usage: window_robot.py APPLICATION WORK_FOLDER [--mode full|toggles] [--seed N] [--only RE]
                       [--freeze-limit SECONDS]

The mail relay (with a certificate of a test authority that the application is told to trust)
and the package server are loopback stand-ins started here, and a stand-in xdg-open comes first
on the PATH, so no press sends mail, opens a browser or reaches the network. The order of the
screens is fixed; --seed fixes the order of the clicks within a screen (0 keeps the tree's
order). --only visits just the screens whose names match. The step that fails is printed with
its number, screen and control, the command that replays the run, and the tail of the
application's output (a sanitizer's report).
"""
import argparse
import json
import ctypes
import ctypes.util
import os
import random
import re
import signal
import struct
import subprocess
import sys
import time
import traceback
import zipfile

import pyatspi
from gi.repository import Atspi, Gio, GLib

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
# The toolkit's own messages on standard error start with this (the run sets their pattern);
# every other line there is a report.
QT_MESSAGE = "[qt] "
# Names that tell the language of the window, Dutch and English.
NAMES_IN_BOTH = (
    ("Donkere modus", "Dark mode"), ("Voortgangsstappen", "Progress steps"),
    ("Logboek", "Log"), ("Deze applicatie op de pakketserver",
                         "This application on the package server"),
    ("Taak toevoegen", "Add to queue"), ("Start verwerking", "Start processing"),
    ("Stop verwerking", "Abort processing"), ("Wachtrij", "Queue"),
)  # (the feedback overlay keeps texts of its own, in the system's language)
ESCAPE = 0xFF1B


class Failure(Exception):
    pass


class Freeze(Failure):
    """The window thread gave no answer within the freeze limit."""


# How long the window thread may take to answer, in seconds; set from --freeze-limit.
FREEZE_LIMIT = 15.0


def timed_out(error):
    """A call over the bus that got no answer in time (and not an object that went)."""
    text = (error.message or "").lower()
    return "noreply" in text or "did not receive a reply" in text or "timeout" in text \
        or "timed out" in text


def tolerate(error):
    """Tree walks pass over nodes that went between asking and answering; a call that got no
    answer is a freeze and is never passed over."""
    if timed_out(error):
        raise Freeze("freeze: a call over the accessibility bus got no answer within %g s (%s)"
                     % (FREEZE_LIMIT, error.message))


class Probe:
    """Asks the application's window thread, on a connection of the robot's own to the
    accessibility bus, for its root's child count: an answer it can give only from its event
    loop, never from a cache, within the freeze limit."""

    ROOT = "/org/a11y/atspi/accessible/root"

    def __init__(self, pid):
        session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        address = session.call_sync(
            "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
            GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, 10000, None).unpack()[0]
        self.bus = Gio.DBusConnection.new_for_address_sync(
            address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
            | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
        self.pid = pid
        self.name = None

    def _bus(self, method, arguments, reply):
        return self.bus.call_sync(
            "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
            arguments, GLib.VariantType(reply), Gio.DBusCallFlags.NONE, 10000, None).unpack()

    def find(self):
        """The application's name on the bus: the connection of its process that answers for
        the accessible root. None while it has none."""
        for name in self._bus("ListNames", None, "(as)")[0]:
            if not name.startswith(":"):
                continue
            try:
                pid = self._bus("GetConnectionUnixProcessID", GLib.Variant("(s)", (name,)),
                                "(u)")[0]
                if pid == self.pid and self.ask(name, 10000) is not None:
                    self.name = name
                    return name
            except GLib.GError:
                continue
        return None

    def ask(self, name=None, limit_ms=None):
        """Seconds the answer took; raises Freeze when none came within the limit."""
        started = time.time()
        try:
            self.bus.call_sync(
                name or self.name, self.ROOT, "org.freedesktop.DBus.Properties", "Get",
                GLib.Variant("(ss)", ("org.a11y.atspi.Accessible", "ChildCount")),
                GLib.VariantType("(v)"), Gio.DBusCallFlags.NONE,
                int(limit_ms or FREEZE_LIMIT * 1000), None)
        except GLib.GError as error:
            if error.matches(Gio.io_error_quark(), Gio.IOErrorEnum.TIMED_OUT) \
                    or timed_out(error):
                raise Freeze("freeze: the window thread gave no answer within %g s"
                             % FREEZE_LIMIT) from None
            raise
        return time.time() - started


# ----------------------------------------------------------------------------- the X server

class XwdImage:
    """A screenshot as xwd writes it (Z format, 24 or 32 bits a pixel): its pixels' colours."""

    def __init__(self, path):
        with open(path, "rb") as source:
            data = source.read()
        fields = struct.unpack(">25I", data[:100])
        header_size, self.width, self.height = fields[0], fields[4], fields[5]
        self.little = fields[7] == 0
        self.bits = fields[11]
        self.line = fields[12]
        self.masks = fields[14:17]
        colours = fields[19]
        self.pixels = data[header_size + 12 * colours:]

    def pixel(self, x, y):
        size = self.bits // 8
        at = y * self.line + x * size
        value = int.from_bytes(self.pixels[at:at + size], "little" if self.little else "big")
        colour = []
        for mask in self.masks:
            shift = (mask & -mask).bit_length() - 1
            colour.append((value & mask) >> shift)
        return tuple(colour)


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
        self.app_errors = os.path.join(self.work, "app.err")
        self.errors_read = 0
        self.probe = None
        self.launching = True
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
        # The mail sender speaks only to a relay that proves itself over TLS: the stand-in
        # holds a certificate for 127.0.0.1 from an authority of the run's own, which the
        # application is told to trust, so the mail of a run (a crash mail too) reaches it.
        certificates = make_certificates(os.path.join(work, "tls"))
        self.mail = os.path.join(work, "mail")
        self.mails_seen = set()
        self.feedback_mails = 0
        relay_port = self.start_helper(
            [os.path.join(ROOT, "pkg_simple_runner/tests/data/smtp_peer.py"), self.mail,
             certificates["server.pem"], certificates["server.key"]],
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
            out.write("QV_MAIL_CA_FILE=%s\n" % certificates["ca.pem"])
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
            "QV_MAIL_CA_FILE": certificates["ca.pem"],
            "QT_QPA_PLATFORM": "xcb",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_ACCESSIBILITY": "1",
            "QT_MESSAGE_PATTERN": QT_MESSAGE + "%{type} %{if-category}%{category}: %{endif}"
                                  "%{message}",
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
        # Standard error apart: the error hook writes each report there.
        self.app = subprocess.Popen([os.path.abspath(self.args.application)],
                                    cwd=os.path.join(self.work, "run"), env=self.environment,
                                    stdout=open(self.app_log, "w"),
                                    stderr=open(self.app_errors, "w"))
        self.display = Display()
        self.until("the application on the accessibility bus", self.application, 120)
        self.probe = Probe(self.app.pid)
        self.until("the application's connection to the accessibility bus", self.probe.find, 60)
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
            except GLib.GError as error:
                tolerate(error)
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
            except GLib.GError as error:
                tolerate(error)
                continue
        return found

    def usable(self, node):
        try:
            state = node.getState()
            return state.contains(pyatspi.STATE_SHOWING) \
                and not state.contains(pyatspi.STATE_DEFUNCT)
        except GLib.GError as error:
            tolerate(error)
            return False

    @staticmethod
    def extents(node):
        try:
            box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            return (box.x, box.y, box.width, box.height)
        except NotImplementedError:
            return None
        except GLib.GError as error:
            tolerate(error)
            return None

    @staticmethod
    def actions(node):
        try:
            action = node.queryAction()
            return [action.getName(i) for i in range(action.nActions)]
        except NotImplementedError:
            return []
        except GLib.GError as error:
            tolerate(error)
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
            except GLib.GError as error:
                tolerate(error)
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
            except GLib.GError as error:
                if not self.launching:
                    tolerate(error)
                found = None
            except Freeze:
                # While the application starts, its tree may be slow to come: the freeze limit
                # holds from the first step on.
                if not self.launching:
                    raise
                found = None
            if found:
                return found
            time.sleep(0.1)
        raise Failure("timed out after %d s waiting for %s" % (seconds, what))

    def check_running(self):
        if self.app is not None and self.app.poll() is not None:
            status = self.app.returncode
            if status < 0:
                try:
                    status = "%d, %s" % (status, signal.Signals(-status).name)
                except ValueError:
                    pass
            raise Failure("the application ended (exit status %s)" % status)

    def check_answering(self):
        """The process runs, is on the accessibility bus, and its window thread answers the
        probe within the freeze limit."""
        self.check_running()
        try:
            # The probe first: a window thread that does not answer drops off the registry's
            # list too, and that is a freeze, not an application that left.
            self.probe.ask()
            app = self.application()
            if app is None:
                # Its name, asked while the window thread hangs, comes back empty.
                self.probe.ask()
                try:
                    self.app.wait(10)
                except subprocess.TimeoutExpired:
                    pass
                self.check_running()
                raise Failure("the application left the accessibility bus")
        except Freeze:
            self.check_running()
            raise
        except GLib.GError as error:
            self.check_running()
            tolerate(error)
            raise Failure("the application does not answer over the accessibility bus: %s"
                          % error.message)

    def check_reports(self):
        """Nothing reached the error hook: it writes each report to standard error (where
        nothing else but the toolkit's own messages, marked as such, may stand) and mails it
        to the relay as a crash mail."""
        with open(self.app_errors, encoding="utf-8", errors="replace") as errors:
            errors.seek(self.errors_read)
            text = errors.read()
        # Only whole lines: the rest of a report is on its way.
        text = text[: text.rfind("\n") + 1]
        self.errors_read += len(text.encode("utf-8"))
        report = [line for line in text.splitlines() if not line.startswith(QT_MESSAGE)]
        if report:
            raise Failure("a failure reached the error hook; it wrote to standard error:\n  "
                          + "\n  ".join(report[:40]))
        for name in sorted(os.listdir(self.mail)):
            if not name.endswith(".json") or name in self.mails_seen:
                continue
            self.mails_seen.add(name)
            with open(os.path.join(self.mail, name), encoding="utf-8") as mail:
                record = json.load(mail)
            if any(part.get("filename") == "screenshot.png" for part in record["parts"]):
                self.feedback_mails += 1
                continue
            body = next((part["text"] for part in record["parts"] if part.get("text")), "")
            raise Failure("a crash mail reached the relay (%s):\n  %s" % (
                record["headers"].get("Subject", ""), "\n  ".join(body.splitlines()[:20])))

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

    def step(self, what, action, effect=None):
        """One step: the action, then the checks every step passes, then `effect`, the check
        of what the action should have done."""
        self.step_number += 1
        label = "step %d [%s] %s" % (self.step_number, self.screen, what)
        print("%6.1f s  %s" % (time.time() - self.started, label), flush=True)
        self.attempt(label, lambda: self.checked(action, effect))

    def attempt(self, label, work):
        """Runs `work`; a failure is told with `label`, and a report that reached the error
        hook meanwhile is told first, as it is the cause of what followed."""
        try:
            work()
        except Failure as failure:
            raise Failure("%s: %s" % (label, self.cause(failure))) from None
        except GLib.GError as error:
            failure = Failure(error.message)
            try:
                self.check_running()
                tolerate(error)
            except Failure as found:
                failure = found
            raise Failure("%s: %s" % (label, self.cause(failure))) from None

    def cause(self, failure):
        """The report at the error hook or the application's end behind `failure`, else it."""
        try:
            self.check_running()
            self.check_reports()
        except Failure as found:
            return found
        return failure

    def checked(self, action, effect):
        action()
        self.settle()
        self.check_reports()
        self.check_popups()
        self.check_overlays()
        if effect is not None:
            effect()

    def main_frame(self):
        """The application's node for its main window (the one as large as the window)."""
        app = self.application()
        box = self.main_window[1]
        for i in range(app.childCount):
            top = app.getChildAtIndex(i)
            if top is not None and top.getRoleName() != "dialog" and self.extents(top) == box:
                return top
        return None

    def check_overlays(self):
        """What the window draws over its page (the queue list, notices, toasts) lies inside
        it: every showing node of the main window, with its place, inside the window, once
        what slides in (the feedback sheet, a toast) has come to rest."""
        deadline = time.time() + 3
        while True:
            outside = self.outside_window()
            if outside is None:
                return
            if time.time() > deadline:
                raise Failure(outside)
            time.sleep(0.2)

    def outside_window(self):
        """The first showing node of the main window that lies outside it, told; or None."""
        window = self.main_window[1]
        frame = self.main_frame()
        if frame is None:
            return None
        stack = [frame]
        while stack:
            node = stack.pop()
            box = self.extents(node)
            try:
                if not node.getState().contains(pyatspi.STATE_SHOWING):
                    continue
                children = [node.getChildAtIndex(i) for i in range(node.childCount)]
            except GLib.GError as error:
                tolerate(error)
                continue
            if box is not None and box[2:] == window[2:] and box[:2] != window[:2]:
                # The page shrunk inside the feedback overlay: its tree keeps the page's size
                # at the shrunk page's place, so its places are not the screen's.
                continue
            if box is not None and box[1] >= window[1] + window[3] and self.parked_sheet(node):
                # The feedback overlay parks its closed note sheet below the window, whence
                # it slides in.
                continue
            stack.extend(child for child in children if child is not None)
            if box is None or box[2] <= 0 or box[3] <= 0 or inside(box, window):
                continue
            try:
                what = "%s '%s'" % (node.getRoleName(), node.name or "")
            except GLib.GError as error:
                tolerate(error)
                continue
            # What it shows tells which overlay it is (a notice's text, a list's rows).
            shown = [nm for r, nm, n in self.listing(node)[1:] if nm][:3]
            if shown:
                what += " showing %s" % ", ".join("'%s'" % nm for nm in shown)
            return "%s at %r lies outside the window %r" % (what, box, window)
        return None

    def parked_sheet(self, node):
        return self.find_any("push button", OVERLAY_MODES) is not None \
            and self.find_any("text", SHEET, node) is not None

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

    def dark_mode_on(self):
        return self.dark_mode_switch().getState().contains(pyatspi.STATE_CHECKED)

    def background(self):
        """The colour most of the main window shows where no pop-up covers it, from the
        display's own pixels: (r, g, b)."""
        shot = os.path.join(self.work, "screen.xwd")
        with open(shot, "wb") as out:
            subprocess.run(["/usr/bin/xwd", "-root", "-silent"], stdout=out, check=True)
        image = XwdImage(shot)
        x0, y0, w, h = self.main_window[1]
        covered = list(self.popups().values())
        counts = {}
        for y in range(y0 + 2, y0 + h - 2, 7):
            for x in range(x0 + 2, x0 + w - 2, 7):
                if any(inside((x, y, 1, 1), box) for box in covered):
                    continue
                colour = image.pixel(x, y)
                counts[colour] = counts.get(colour, 0) + 1
        return max(counts, key=counts.get) if counts else None

    def dark_mode_shows(self, on):
        """The window's background is dark with the mode on and light with it off: None when
        it does, else what it shows."""
        colour = self.background()
        luminance = (0.2126 * colour[0] + 0.7152 * colour[1] + 0.0722 * colour[2]) / 255
        if (luminance < 0.5) == on:
            return None
        return "rgb%r, a %s one" % (colour, "dark" if luminance < 0.5 else "light")

    def dark_mode_effect(self, before, flips, how):
        """After a toggle of the dark mode: the switch's state changed when `flips` (else
        stayed), and the window's background follows the switch (in a moment: it repaints)."""
        def check():
            now = self.dark_mode_on()
            if now == before and flips:
                raise Failure("the dark-mode %s did nothing: the switch stayed %s"
                              % (how, "on" if now else "off"))
            if now != before and not flips:
                raise Failure("the dark-mode %s turned the switch %s where it should not reach"
                              % (how, "on" if now else "off"))
            shown = self.until_or_none(lambda: self.dark_mode_shows(now) is None and "ok", 5)
            if shown is None:
                raise Failure("the dark-mode %s changed nothing in the window: the switch is %s "
                              "but the window's background is %s"
                              % (how, "on" if now else "off", self.dark_mode_shows(now)))
        return check

    def language_effect(self):
        """After a choice of language: the controls' names are in the language the picker
        shows, none in the other."""
        def wrong_names():
            chosen = self.language()
            if chosen is None:
                return "no language picker"
            which = LANGUAGES.index(chosen)  # 0 Dutch, 1 English
            names = {nm for r, nm, n in self.listing()}
            right = [pair[which] for pair in NAMES_IN_BOTH if pair[which] in names]
            wrong = [pair[1 - which] for pair in NAMES_IN_BOTH if pair[1 - which] in names]
            if wrong:
                return "the language is %s but controls are named %r" % (chosen, wrong)
            if not right:
                return "the language is %s but no control is named in it" % chosen
            return None

        def check():
            if self.until_or_none(lambda: wrong_names() is None and "ok", 5) is None:
                raise Failure(wrong_names() or "the names changed back and forth")
        return check

    def toggles(self):
        """Dark mode on by a click and off by its action; the language there and back. Each
        is checked for its effect. Behind a dialog the window takes no click, so there the
        click must change nothing; in the feedback overlay the page is scaled and a click at
        the tree's place may land elsewhere, so there the switch need only agree with the
        window."""
        overlay = self.find_any("push button", OVERLAY_MODES) is not None
        if overlay:
            effect = self.dark_mode_agrees("switch's click")
        else:
            effect = self.dark_mode_effect(self.dark_mode_on(), self.top_dialog() is None,
                                           "switch's click")
        self.step("click the dark-mode switch",
                  lambda: self.click(self.extents(self.dark_mode_switch())), effect)
        before = self.dark_mode_on()
        self.step("press the dark-mode switch", self.press_dark_mode,
                  self.dark_mode_effect(before, True, "switch's press"))
        self.step("choose the other language", lambda: self.toggle_language(overlay),
                  self.language_effect())
        self.step("choose the first language again", lambda: self.toggle_language(overlay),
                  self.language_effect())

    def dark_mode_agrees(self, how):
        def check():
            now = self.dark_mode_on()
            if self.until_or_none(lambda: self.dark_mode_shows(now) is None and "ok", 5) is None:
                raise Failure("after the %s the dark-mode switch is %s but the window's "
                              "background is %s" % (how, "on" if now else "off",
                                                    self.dark_mode_shows(now)))
        return check

    def everything(self, skip=(), within=None):
        """Presses every action and clicks every control of the screen, closing what opens
        and coming back to the screen after each; `skip` names controls left alone here.
        While a dialog is open, only its controls: the window behind it takes no input."""
        dialog = self.top_dialog()
        listed = self.controls(within() if within is not None else dialog)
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
        self.attempt("step %d [%s] on the way to the screen" % (self.step_number, self.screen),
                     self.enter)
        self.keep = set(self.settle())

    # --- the screens

    def wanted(self, name):
        return not self.args.only or re.search(self.args.only, name) is not None

    def visit(self, name, enter, holds, skip=(), presses=True, during=None, toggles=True,
              within=None):
        """Reaches the screen, toggles there and presses everything. `during` tells whether
        the screen's condition (a run) still holds: it must at the start of the toggles.
        Without `toggles` the screen is one of the full mode only; `within` gives the node
        whose controls alone are pressed."""
        if not self.wanted(name) or not toggles and self.mode != "full":
            return
        self.screen = name
        self.enter = enter
        self.holds = holds
        self.reach()
        if not holds():
            raise Failure("step %d [%s]: the screen is not there" % (self.step_number, name))
        if during is not None and not during():
            raise Failure("step %d [%s]: it ended before the toggles" % (self.step_number, name))
        if toggles:
            self.toggles()
        if during is not None:
            print("  (after the toggles the %s screen %s)" % (
                name, "still holds" if during() else "has ended"), flush=True)
        if self.mode == "full" and presses:
            self.everything(skip, within)
        self.screens_done.append(name)


def make_certificates(folder):
    """A certificate authority and a relay certificate it signed for 127.0.0.1, as the mail
    tests make them: {file name: path}."""
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "server.ext"), "w", encoding="utf-8") as out:
        out.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
                  "extendedKeyUsage=serverAuth\n")
    key = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    for arguments in (
            ["req", "-x509"] + key + ["-keyout", "ca.key", "-out", "ca.pem", "-days", "2",
                                      "-subj", "/CN=Robot mail CA", "-addext",
                                      "basicConstraints=critical,CA:TRUE", "-addext",
                                      "keyUsage=critical,keyCertSign,cRLSign"],
            ["req"] + key + ["-keyout", "server.key", "-out", "server.csr", "-subj",
                             "/CN=127.0.0.1"],
            ["x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
             "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "server.ext"]):
        done = subprocess.run(["/usr/bin/openssl"] + arguments, cwd=folder,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if done.returncode != 0:
            raise Failure("openssl %s failed: %s" % (arguments[0], done.stderr.strip()))
    return {name: os.path.join(folder, name) for name in ("ca.pem", "server.pem", "server.key")}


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
QUEUE_LIST = ("Wachtrij", "Queue")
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

    # --- the queue list, which the window draws over its page

    def queue_list_node(self):
        return self.r.find_any("list", QUEUE_LIST)

    def queue_rows(self):
        """The queue list's rows, each [row, its trash button]."""
        found = self.queue_list_node()
        if found is None:
            return []
        rows = []
        for role, name, node in self.r.listing(found):
            if role == "list item":
                rows.append([node])
            elif role == "push button" and rows:
                rows[-1].append(node)
        return rows

    def close_queue_list(self):
        """Escape while the list has the keyboard, else a tap on the barrier beside it."""
        if self.queue_list_node() is None:
            return
        self.r.key(ESCAPE)
        if self.r.until_or_none(lambda: self.queue_list_node() is None, 3):
            return
        x, y, w, h = self.r.main_window[1]
        self.r.click((x, y + h // 2, 10, 10))
        self.r.until("the queue list to close", lambda: self.queue_list_node() is None, 10)

    def open_queue_list(self):
        self.press(QUEUED, "the queue button")
        self.r.until("the queue list's rows", lambda: len(self.queue_rows()) == self.queued(),
                     10)

    def empty_queue(self):
        """Removes every task with the trash button of the first row."""
        for _ in range(20):
            count = self.queued()
            if count == 0:
                return
            if self.queue_list_node() is None:
                self.open_queue_list()
            row = self.queue_rows()[0]
            if len(row) < 2:
                raise Failure("the queue list's first row has no trash button")
            self.r.do_action(row[1], "Press")
            self.r.until("a task out of the queue", lambda: self.queued() < count, 10)
        raise Failure("the queue does not empty")

    def queue_list(self):
        """The queue list open over the two queued briefings."""
        self.home()
        self.close_queue_list()
        if self.queued() != 2 or not self.pressable(START):
            self.empty_queue()
            self.close_queue_list()
            self.queued_two()
        self.open_queue_list()

    def queue_list_holds(self):
        rows = self.queue_rows()
        return (len(rows) == 2 and all(len(row) == 2 for row in rows) and self.queued() == 2
                and not self.r.popups())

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

    # The queue list's rows and their trash buttons, there only once the list is open; a
    # click beside the list would close it, so only its own controls, and no toggles.
    r.visit("queue list open", s.queue_list, s.queue_list_holds, toggles=False,
            within=s.queue_list_node)
    if r.wanted("queue list open"):
        s.close_queue_list()

    if not r.wanted("busy"):
        return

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
    global FREEZE_LIMIT
    parser = argparse.ArgumentParser()
    parser.add_argument("application")
    parser.add_argument("work")
    parser.add_argument("--mode", choices=("full", "toggles"), default="full")
    parser.add_argument("--seed", type=int, default=0)
    parser.add_argument("--only", default="",
                        help="visit only the screens whose names match this expression")
    parser.add_argument("--freeze-limit", type=float, default=FREEZE_LIMIT,
                        help="seconds the window thread may take to answer")
    args = parser.parse_args()
    FREEZE_LIMIT = args.freeze_limit
    # Every call over the bus that gets no answer within the limit is a freeze, from the
    # start: no grace for a starting application (the robot waits for its tree to come).
    Atspi.set_timeout(int(FREEZE_LIMIT * 1000), 0)
    robot = Robot(args)
    status = 0
    try:
        robot.prepare()
        robot.launch()
        robot.launching = False
        walk(robot)
        # A crash mail is sent from a thread of the sender's: give the last one its time.
        robot.until_or_none(lambda: False, 3)
        robot.attempt("after the last step", robot.check_reports)
        print("ok: %d steps on %d screens in %.0f s (%s mode, seed %d); feedback mails at the "
              "loopback relay: %d, crash mails: 0; requests at the package server stand-in: "
              "%d; xdg-open calls: %d"
              % (robot.step_number, len(robot.screens_done), time.time() - robot.started,
                 args.mode, args.seed, robot.feedback_mails,
                 sum(1 for _ in open(robot.server_log)),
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
        if status:
            for title, path in (("output", robot.app_log), ("standard error", robot.app_errors)):
                if os.path.exists(path):
                    with open(path, encoding="utf-8", errors="replace") as log:
                        tail = log.readlines()[-80:]
                    print("---- the application's %s (last lines)\n%s" % (title, "".join(tail)))
            print("---- to replay this run: /bin/bash %s %s %s --seed %d%s" % (
                os.path.join(HERE, "run_window_robot.sh"), os.path.abspath(args.application),
                args.mode, args.seed, " --only '%s'" % args.only if args.only else ""))
    return status


if __name__ == "__main__":
    sys.exit(main())
