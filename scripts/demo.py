#!/usr/bin/python3
"""A tour of the bar on a machine with no desktop: a private Xvfb with
openbox and trayer, the bar started in the data folder, a query typed and
searched into a handler that only records the address, the tray menu and the
about window. Screenshots go into build/demo/; everything started here is
stopped at the end.

Usage: PYTHONPATH=tests/e2e demo.py [yanzhou-search] [output folder]"""

import sys
from pathlib import Path

from harness import (
    XSession, click, find_windows, mouse_down, mouse_up, move_pointer,
    register_url_handler, run_bar, screenshot, type_text, wait_until)
from bar_layout import EDIT1, SEARCH_BUTTON, MINIMISE_BUTTON
from bar_texts import ABOUT, ABOUT_TITLE, BAR_TITLE, MENU_IN_TRAY, QUIT

ROOT = Path(__file__).resolve().parents[1]

QUERY = "天气 预报"
MENU_ITEMS = len(MENU_IN_TRAY)
ABOUT_ITEM, QUIT_ITEM = MENU_IN_TRAY.index(ABOUT), MENU_IN_TRAY.index(QUIT)
TOOLTIP_WINDOW = "_NET_WM_WINDOW_TYPE_TOOLTIP"


def tray_icon(session, bar):
    """The bar's icon inside trayer's panel, once there is exactly one."""
    def probe():
        panels = find_windows(session, wm_class="trayer")
        if len(panels) != 1:
            return None
        icons = []
        for window in panels[0].descendants():
            try:
                if window.pid() == bar.pid and window.is_mapped():
                    icons.append(window)
            except LookupError:
                pass
        return icons[0] if len(icons) == 1 else None
    return wait_until(probe, what="the bar's icon in the notification area")


def popup_menu(session, bar):
    """The bar's one pop-up menu: an override-redirect top-level window."""
    def probe():
        menus = []
        for window in find_windows(session, pid=bar.pid):
            try:
                info = session.run(["xwininfo", "-id", str(window.id)]).stdout.decode(errors="replace")
                if ("Override Redirect State: yes" in info and window.toplevel() == window
                        and TOOLTIP_WINDOW not in window.window_types()):
                    menus.append(window)
            except LookupError:
                pass
        return menus[0] if len(menus) == 1 else None
    return wait_until(probe, what="the tray menu")


def open_menu(session, bar, icon):
    area = icon.geometry()
    move_pointer(session, area.x + area.width // 2, area.y + area.height // 2)
    mouse_down(session, 3)
    try:
        return popup_menu(session, bar)
    finally:
        mouse_up(session, 3)


def choose(session, menu, item):
    area = menu.geometry()
    click(session, area.x + area.width // 2, area.y + area.height * (2 * item + 1) // (2 * MENU_ITEMS))


def main():
    bar_path = Path(sys.argv[1] if len(sys.argv) > 1 else ROOT / "build" / "yanzhou-search").resolve()
    out = Path(sys.argv[2] if len(sys.argv) > 2 else ROOT / "build" / "demo")
    if not bar_path.is_file():
        sys.exit(f"demo: {bar_path} is not built yet: run make build")
    out.mkdir(parents=True, exist_ok=True)

    with XSession(window_manager="openbox", tray=True) as session:
        handler = register_url_handler(session, "recorder")
        # Without a session bus Qt's tray icon speaks the X11 embedding
        # protocol, which trayer understands.
        bar = run_bar(session, bar_path, cwd=ROOT / "data", extra_env={"DBUS_SESSION_BUS_ADDRESS": None})
        window = bar.wait_for_window(name=BAR_TITLE)
        print(f"demo: the bar is up on the private display {session.display}")
        screenshot(session, out / "bar.png")

        window.click(*EDIT1)
        type_text(session, QUERY)
        screenshot(session, out / "bar-query.png")
        window.click(*SEARCH_BUTTON)
        address = handler.wait_for_records(1)[0].args[0].decode("ascii")

        window.click_until(MINIMISE_BUTTON, lambda: not window.is_mapped(), "the bar to leave for the tray")
        icon = tray_icon(session, bar)
        menu = open_menu(session, bar, icon)
        screenshot(session, out / "tray-menu.png")

        choose(session, menu, ABOUT_ITEM)
        bar.wait_for_window(name=ABOUT_TITLE)
        # The about window alternates its logos once a second: let it draw.
        wait_until(lambda: not bar.stderr and find_windows(session, pid=bar.pid, name=ABOUT_TITLE),
                   what="the about window")
        screenshot(session, out / "about.png")

        choose(session, open_menu(session, bar, icon), QUIT_ITEM)
        status = bar.wait()
        if status != 0 or bar.stderr:
            sys.exit(f"demo: the bar ended with status {status}:\n{bar.stderr}")

    print(f"demo: screenshots in {out}: bar.png bar-query.png tray-menu.png about.png")
    print(f"demo: the browser would have opened {address}")


if __name__ == "__main__":
    main()
