"""Quitting: from 退出程序 in the tray menu, or the close button, to the
process gone, with the icon in an X11 tray (trayer) and in a
StatusNotifierItem host (lxqt-panel)."""

import re
import time

import harness
from harness import gdbus_call, logo_folder, run_app, status_notifier_items, wait_until
from bar_layout import CLOSE_BUTTON, MINIMISE_BUTTON
from bar_texts import QUIT

from .click import timed_click
from .common import desktop_session, log
from .figures import Row, Series, Target
from .idle import open_tray_menu, put_into_tray, tray_menu_item

N4 = 2
LIMIT_MS = 200


def gone_after(bar, started_ns):
    """Milliseconds from started_ns until the bar's process has ended."""
    bar.wait(timeout=30)
    return (time.monotonic_ns() - started_ns) / 1e6


def quit_from_x11_tray(session, programs):
    bar = run_app(session, programs.bar, cwd=logo_folder(session))
    rect = open_tray_menu(session, bar, put_into_tray(session, bar, bar.wait_for_window()))
    return gone_after(bar, timed_click(session, programs, *tray_menu_item(rect, N4)))


def quit_from_status_notifier_host(session, programs):
    """The click on 退出程序 as the panel sends it: the menu's Event on the bus."""
    bar = run_app(session, programs.bar, cwd=logo_folder(session))
    window = bar.wait_for_window()
    window.click_until(MINIMISE_BUTTON, lambda: not window.is_mapped(), "the bar to leave the screen")
    (item,) = wait_until(lambda: (lambda items: items if len(items) == 1 else None)(status_notifier_items(session)),
                         timeout=20, what="the bar's icon in the panel")
    service, _, path = item.partition("/")
    menu = re.search(r"objectpath '([^']+)'", gdbus_call(
        session, service, "/" + path, "org.freedesktop.DBus.Properties.Get", "org.kde.StatusNotifierItem",
        "Menu")).group(1)
    layout = gdbus_call(session, service, menu, "com.canonical.dbusmenu.GetLayout", "0", "-1", "[]")
    (quit_id,) = [number for number, label in re.findall(r"\((\d+), \{[^}]*'label': <'([^']*)'>", layout)
                  if label == QUIT]
    started = time.monotonic_ns()
    gdbus_call(session, service, menu, "com.canonical.dbusmenu.Event", quit_id, "clicked", "<0>", "0")
    return gone_after(bar, started)


def quit_from_close_button(session, programs):
    bar = run_app(session, programs.bar, cwd=logo_folder(session))
    window = bar.wait_for_window()
    return gone_after(bar, timed_click(session, programs, *window.to_root(*CLOSE_BUTTON)))


def measure(series, what, session, run):
    try:
        series.add(run(session))
    except (AssertionError, RuntimeError, LookupError, ValueError) as error:
        log(f"quit {what} not measured: {str(error).splitlines()[0]}")
        series.add(None)
        # A bar left running would answer the next start, which then ends at once.
        for app in session.apps:
            if app.running():
                app.stop()


def bench_quit(programs, runs):
    log(f"quitting: {runs} runs each from an X11 tray, a StatusNotifierItem host and the close button")
    x11, sni, close = Series(), Series(), Series()
    with desktop_session(window_manager="openbox", tray=True) as session:
        for _ in range(runs):
            measure(x11, "from trayer", session, lambda s: quit_from_x11_tray(s, programs))
            measure(close, "by the close button", session, lambda s: quit_from_close_button(s, programs))
    if harness.missing_programs(["lxqt-panel"]):
        log("quitting from a StatusNotifierItem host: lxqt-panel missing; skipped")
    else:
        with desktop_session(window_manager="openbox") as session:
            harness.start_panel(session, "lxqt-panel")
            for _ in range(runs):
                measure(sni, "from lxqt-panel", session, lambda s: quit_from_status_notifier_host(s, programs))
    target = Target(value=LIMIT_MS)
    return [
        Row("退出程序 to the process gone, icon in an X11 tray", "ms", x11, digits=1, note="trayer; from the click",
            target=target),
        Row("退出程序 to the process gone, icon in a StatusNotifierItem host", "ms", sni, digits=1,
            note="lxqt-panel; from the panel's click event on the bus", target=target),
        Row("close button to the process gone", "ms", close, digits=1, note="from the click", target=target),
    ]
