"""End-to-end harness: a private X server, optional window manager and tray,
URL handlers reached through the real xdg-open, a loopback HTTP server, and
X input and inspection helpers. One job per module; this package's names
below are what tests, the demo and the benchmarks use.

Everything here uses the Python standard library, Pillow for reading
screenshots, and Debian programs (Xvfb, xauth, openbox, jwm, trayer,
xdotool, xprop, xwininfo, xdg-open, ImageMagick's import, chromium,
setpriv). libX11 is called through ctypes only for what no command-line
tool offers: who owns a selection, lasting additions to the keyboard map.

Typical use, in a unittest.TestCase (window coordinates are the window's
own, root ones otherwise; the bar's points are in bar_layout, its texts in
bar_texts):

    session, bar, window = start_bar(self, window_manager="openbox")
    handler = register_url_handler(session, "recorder")
    window.click(*EDIT1)                          # into the query box
    type_text(session, "天气&#+ x")
    window.click(*SEARCH_BUTTON)
    record = handler.wait_for_records(1)[0]
    self.assertEqual(record.args, [b"https://www.baidu.com/baidu?word=%CC%EC%C6%F8%26%23%2B%20x"])
    self.assertNotIn("QT_QPA_PLATFORM", record.env)
    window.click_until(MINIMISE_BUTTON, lambda: not window.is_mapped(), "the bar to leave the screen")

Everything a session started, and whatever those programs detached, is
stopped when the session closes, also when a test fails.
"""

from .apps import XDG_OPEN, App, run_app, xdg_open
from .bar import run_bar, start_bar
from .dbus import (
    STATUS_NOTIFIER_WATCHER, bus_name_has_owner, bus_name_pid, gdbus_call, status_notifier_host_registered,
    status_notifier_items, status_notifier_items_of)
from .desktops import DESKTOP_SHELLS, DESKTOP_WINDOW_MANAGERS, SECOND_WINDOW_MANAGER, WINDOW_MANAGERS
from .http_server import LoopbackHTTPServer, LoopbackHTTPSServer
from .images import IMPORT, PngImage, pixel, screenshot
from .input import (
    POINTER_ANSWER_TIME, act_until, click, drag, mouse_down, mouse_up, move_pointer, pointer_position,
    press_keys, type_text)
from .panels import PANELS, kill_panel, kill_tray, start_panel
from .prerequisites import (
    logo_folder, missing_programs, require_bar, require_programs, screenshot_dir, source_dir)
from .processes import SESSION_TAG, cpu_seconds, proc_status, status_kib, tagged_processes, wait_for_idle
from .url_handlers import (
    CHROMIUM, CHROMIUM_FLAGS, Record, UrlHandler, register_https_url_handler, register_url_handler)
from .waits import DEFAULT_TIMEOUT, WaitTimeout, wait_until
from .wine import run_wine_app, wine_env
from .windows import (
    Rect, Window, find_windows, focused_window, maximise, root_property, top_of, tops_during, wait_for_top,
    wait_for_window)
from .xlib import selection_owner
from .xsession import XSession, kill_service, resize_screen

__all__ = [
    "XDG_OPEN", "App", "run_app", "xdg_open",
    "run_bar", "start_bar",
    "STATUS_NOTIFIER_WATCHER", "bus_name_has_owner", "bus_name_pid", "gdbus_call",
    "status_notifier_host_registered", "status_notifier_items", "status_notifier_items_of",
    "DESKTOP_SHELLS", "DESKTOP_WINDOW_MANAGERS", "SECOND_WINDOW_MANAGER", "WINDOW_MANAGERS",
    "LoopbackHTTPServer", "LoopbackHTTPSServer",
    "IMPORT", "PngImage", "pixel", "screenshot",
    "POINTER_ANSWER_TIME", "act_until", "click", "drag", "mouse_down", "mouse_up", "move_pointer",
    "pointer_position", "press_keys", "type_text",
    "PANELS", "kill_panel", "kill_tray", "start_panel",
    "logo_folder", "missing_programs", "require_bar", "require_programs", "screenshot_dir", "source_dir",
    "SESSION_TAG", "cpu_seconds", "proc_status", "status_kib", "tagged_processes", "wait_for_idle",
    "CHROMIUM", "CHROMIUM_FLAGS", "Record", "UrlHandler", "register_https_url_handler", "register_url_handler",
    "DEFAULT_TIMEOUT", "WaitTimeout", "wait_until",
    "Rect", "Window", "find_windows", "focused_window", "maximise", "root_property", "top_of", "tops_during",
    "wait_for_top", "wait_for_window",
    "run_wine_app", "wine_env",
    "selection_owner",
    "XSession", "kill_service", "resize_screen",
]
