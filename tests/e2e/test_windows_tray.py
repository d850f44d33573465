"""The Windows program's tray under Wine on a real X server with trayer:
the minimise button swaps the bar for an icon with its tooltip, a right
press on the icon opens the three-item menu, and the items bring the bar
back, show the about window with its logos alternating, and end the program.
Needs YZ_BAR naming the .exe (set by CTest in the windows build).

Wine's explorer serves the tray: it docks one X window per icon into trayer
by the X11 tray protocol and relays the pointer's messages over it to the
program. Wine takes the place and size of trayer's window (and of openbox's
frame round it) once, when the icon docks, and clips the icon to them: a
trayer that then grows to fit the icon, moved by openbox, leaves an icon
that is never painted and takes no press. Here trayer has a fixed width."""

import re
import struct
import unittest

from harness import (
    PngImage, Rect, Window, XSession, click, find_windows, mouse_down, mouse_up, move_pointer, press_keys,
    require_bar, run_wine_app, screenshot, wait_until)
from bar_layout import HEIGHT, LEFT, MINIMISE_BUTTON, START_TOP, WIDTH
from bar_texts import ABOUT_TITLE, BAR_TITLE, FORM1_CAPTION, MENU_IN_TRAY, TRAY_TOOLTIP

BAR_PLACE = Rect(LEFT, START_TOP, WIDTH, HEIGHT)
# trayer's width in pixels: one 20-pixel icon and trayer's margins.
TRAY_WIDTH = 24
# Pixels between the two spots on the icon that right presses take turns at.
PRESS_SPOTS_APART = 8
N1, N2, N4 = range(len(MENU_IN_TRAY))
# Rows apart within one line of the menu's Chinese text are closer than this
# (gaps of 3 or 4 measured, 9 between lines).
LINE_GAP = 6

# The two logo files, each one colour, so that a look at Image1 tells them
# apart; Image1 is the about window's top-left 97 x 113.
LOGO1_COLOUR = (200, 40, 40)
LOGO2_COLOUR = (40, 160, 70)
IMAGE1 = Rect(0, 0, 97, 113)
# A point on the about window's labels, right of Image1.
LABEL_AREA = (160, 70)

# Wine's tooltip control traces each text it is given; the icon's tooltip
# is explorer's, holding what the record's code page 936 bytes read as.
TOOLTIP_TRACE = "trace+tooltips"
TOOLTIP_TEXT_ADDED = re.compile(r'TOOLTIPS_AddToolT add text L"((?:[^"\\]|\\.)*)"')


def solid_bitmap(colour, width=8, height=8):
    """A 24-bit Windows bitmap file of one colour."""
    row = bytes(reversed(colour)) * width
    row += bytes(-len(row) % 4)
    pixels = row * height
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    return header + info + pixels


def wide_text(escaped):
    """A text as Wine's traces write it: \\xxxx escapes for what is not ASCII."""
    return re.sub(r"\\([0-9a-f]{4})", lambda m: chr(int(m.group(1), 16)), escaped)


def _child_ids(session, *xwininfo_args):
    out = session.run(["xwininfo", *xwininfo_args]).stdout.decode(errors="surrogateescape")
    return [int(match, 16) for match in re.findall(r"^\s+(0x[0-9a-f]+)\s", out, re.M)]


def image1_colours(session, about):
    """The colours at Image1's corners and centre, from one screenshot."""
    image = PngImage(screenshot(session, session.tmp / "image1.png", window=about))
    right, bottom = IMAGE1.x + IMAGE1.width - 1, IMAGE1.y + IMAGE1.height - 1
    points = [(IMAGE1.x, IMAGE1.y), (right, IMAGE1.y), (IMAGE1.x, bottom), (right, bottom),
              (IMAGE1.x + IMAGE1.width // 2, IMAGE1.y + IMAGE1.height // 2)]
    return {image.pixel(x, y) for x, y in points}


class WindowsTrayTest(unittest.TestCase):
    def setUp(self):
        self.exe = require_bar()
        if not self.exe.endswith(".exe"):
            raise unittest.SkipTest(f"YZ_BAR names {self.exe}, not the Windows program")
        self.presses = 0

    def start(self, wine_debug=None):
        session = self.enterContext(XSession(window_manager="openbox"))
        session.start_tray(width=TRAY_WIDTH)
        folder = session.tmp / "logos"
        folder.mkdir()
        (folder / "logo1.bmp").write_bytes(solid_bitmap(LOGO1_COLOUR))
        (folder / "logo2.bmp").write_bytes(solid_bitmap(LOGO2_COLOUR))
        bar = run_wine_app(session, self.exe, cwd=folder, wine_debug=wine_debug)
        window = bar.wait_for_window(name=FORM1_CAPTION, timeout=60)
        self.assertEqual(window.geometry(), BAR_PLACE)
        return session, bar, window

    def application_window(self, session, bar):
        """The application's own window: no size, the taskbar button's."""
        windows = [w for w in find_windows(session, pid=bar.pid, only_visible=False)
                   if w.title() == BAR_TITLE and w.geometry().width <= 1]
        self.assertEqual(len(windows), 1, "the application's window")
        return windows[0]

    # ---------------------------------------------------------- the tray

    def icons(self, session):
        """The icons explorer docked into trayer and shown there."""
        panel = find_windows(session, wm_class="trayer")
        self.assertEqual(len(panel), 1, "trayer's panel")
        found = []
        for window_id in _child_ids(session, "-tree", "-id", str(panel[0].id)):
            window = Window(session, window_id)
            try:
                if (window.wm_class() or ("",))[0] == "explorer.exe" and window.is_mapped():
                    found.append(window)
            except LookupError:
                pass  # went away meanwhile
        return found

    def wait_for_one_icon(self, session):
        return wait_until(lambda: (lambda found: found[0] if len(found) == 1 else None)(self.icons(session)),
                          what="one icon in trayer")

    def minimise(self, session, window):
        window.click_until(MINIMISE_BUTTON, lambda: not window.is_mapped(), "the bar to leave the screen")
        return self.wait_for_one_icon(session)

    # ---------------------------------------------------------- the menu

    def menus(self, session, bar):
        """The program's pop-up menus on the screen: override-redirect
        windows of its own with no title (its other windows have one)."""
        found = []
        for window in find_windows(session, pid=bar.pid):
            try:
                info = session.run(["xwininfo", "-id", str(window.id)]).stdout.decode(errors="replace")
                if "Override Redirect State: yes" in info and window.title() is None and window.geometry().width > 1:
                    found.append(window)
            except (LookupError, RuntimeError):
                pass
        return found

    def open_menu(self, session, bar, icon):
        """A right-button press on the icon; the menu is up before the button
        is released, and stays up after. A second press in the same spot
        within the double-click time is a double click, which opens nothing:
        the presses take turns between two spots further apart than the
        double-click area's 4 pixels."""
        area = icon.geometry()
        self.presses += 1
        offset = PRESS_SPOTS_APART // 2 * (1 if self.presses % 2 else -1)
        move_pointer(session, area.x + area.width // 2 + offset, area.y + area.height // 2)
        mouse_down(session, 3)
        try:
            return wait_until(lambda: (lambda found: found[0] if len(found) == 1 else None)(self.menus(session, bar)),
                              what="the tray menu")
        finally:
            mouse_up(session, 3)

    def choose(self, session, menu, item):
        area = menu.geometry()
        click(session, area.x + area.width // 2, area.y + area.height * (2 * item + 1) // (2 * len(MENU_IN_TRAY)))

    def text_lines(self, session, menu):
        """How many lines of dark text the menu shows: runs of rows with ink,
        apart by more than a glyph's own gaps."""
        image = PngImage(screenshot(session, session.tmp / "menu.png"))
        area = menu.geometry()
        inked = [y for y in range(area.y + 3, area.y + area.height - 3)
                 if any(max(image.pixel(x, y)) < 100 for x in range(area.x + 4, area.x + area.width - 4))]
        return sum(1 for before, y in zip([None, *inked], inked) if before is None or y - before > LINE_GAP)

    # ---------------------------------------------------------- the tests

    def test_minimise_button_swaps_the_bar_for_an_icon_with_the_tooltip(self):
        session, bar, window = self.start(wine_debug=TOOLTIP_TRACE)
        application = self.application_window(session, bar)
        self.assertTrue(application.is_mapped(), "the taskbar button's window at start")
        traced = len(bar.stderr)
        icon = self.minimise(session, window)

        self.assertFalse(window.is_mapped())
        wait_until(lambda: not application.is_mapped(), what="the taskbar button's window to go")
        added = [wide_text(text) for text in TOOLTIP_TEXT_ADDED.findall(bar.stderr[traced:])]
        self.assertEqual(added, [TRAY_TOOLTIP])

        # The icon comes to show the program's picture (explorer paints it
        # a moment after the window docks): its blue tile and white lens.
        def colours():
            image = PngImage(screenshot(session, session.tmp / "icon.png", window=icon))
            return {image.pixel(x, y) for x in range(image.width) for y in range(image.height)}

        def blue_and_white(found):
            return any(b > 170 and r < 110 for r, g, b in found) and any(min(c) > 215 for c in found)
        wait_until(lambda: blue_and_white(colours()), what="blue and white in the icon")

    def test_only_a_right_press_opens_the_three_items_and_n1_brings_the_bar_back(self):
        session, bar, window = self.start()
        application = self.application_window(session, bar)
        for round_trip in range(2):
            with self.subTest(round_trip=round_trip):
                icon = self.minimise(session, window)
                if round_trip == 0:
                    # Other buttons on the icon do nothing: the program takes
                    # the icon's messages in turn, so by the time the right
                    # press has opened the menu it has had these clicks too.
                    area = icon.geometry()
                    move_pointer(session, area.x + area.width // 2, area.y + area.height // 2)
                    for command in (["click", "1"], ["click", "--repeat", "2", "--delay", "40", "1"], ["click", "2"]):
                        session.run(["xdotool", *command])
                menu = self.open_menu(session, bar, icon)
                self.assertEqual(self.icons(session), [icon])
                self.assertEqual(self.text_lines(session, menu), len(MENU_IN_TRAY))
                self.assertFalse(window.is_mapped(), "a press on the icon leaves the bar in the tray")

                self.choose(session, menu, N1)
                wait_until(window.is_mapped, what="the bar back on screen")
                wait_until(lambda: not self.icons(session), what="the icon to leave trayer")
                self.assertEqual(window.geometry(), BAR_PLACE)
                self.assertTrue(application.is_mapped(), "the taskbar button's window back")
                self.assertFalse(menu.is_mapped())

    def test_n2_shows_the_about_window_with_the_logos_alternating_and_the_bar_stays_in_the_tray(self):
        session, bar, window = self.start()
        icon = self.minimise(session, window)
        self.choose(session, self.open_menu(session, bar, icon), N2)
        about = bar.wait_for_window(name=ABOUT_TITLE)
        self.assertFalse(window.is_mapped())
        self.assertEqual(self.icons(session), [icon])

        # Image1 holds one logo file, then the other, then the first again,
        # stretched over its whole box and no further.
        for colour in (LOGO1_COLOUR, LOGO2_COLOUR, LOGO1_COLOUR):
            wait_until(lambda: image1_colours(session, about) == {colour},
                       what=f"Image1 all in {colour}; it shows {image1_colours(session, about)}")
        image = PngImage(screenshot(session, session.tmp / "about.png", window=about))
        self.assertNotIn(image.pixel(IMAGE1.width + 20, IMAGE1.height // 2), (LOGO1_COLOUR, LOGO2_COLOUR))

        # Asked for again while it is open, it stays as it is.
        place = about.geometry()
        self.choose(session, self.open_menu(session, bar, icon), N2)
        wait_until(lambda: not self.menus(session, bar), what="the menu to close")
        self.assertEqual([w for w in find_windows(session, pid=bar.pid) if w.title() == ABOUT_TITLE], [about])
        self.assertEqual(about.geometry(), place)
        self.assertFalse(window.is_mapped())

    def test_closing_the_about_window_hides_it_and_the_program_goes_on(self):
        session, bar, window = self.start()
        icon = self.minimise(session, window)
        self.choose(session, self.open_menu(session, bar, icon), N2)
        about = bar.wait_for_window(name=ABOUT_TITLE)
        logos = ({LOGO1_COLOUR}, {LOGO2_COLOUR})
        wait_until(lambda: image1_colours(session, about) in logos, what="a logo file in Image1")

        # Closed by the keyboard, then by openbox's close button; each time
        # shown again it is the same window, with a logo file, not the
        # built-in one.
        for close in (self.press_alt_f4, self.press_close_button):
            with self.subTest(close=close.__name__):
                close(session, about)
                wait_until(lambda: not about.is_mapped(), what="the about window to close")
                self.assertTrue(bar.running())
                self.assertEqual(self.icons(session), [icon])

                self.choose(session, self.open_menu(session, bar, icon), N2)
                self.assertEqual(bar.wait_for_window(name=ABOUT_TITLE), about)
                wait_until(lambda: image1_colours(session, about) in logos, what="a logo file in Image1 again")
                self.assertFalse(window.is_mapped())

    @staticmethod
    def press_close_button(session, window):
        """A click on the close button, the last on openbox's title bar."""
        frame, inside = window.frame_geometry(), window.geometry()
        title_height = inside.y - frame.y
        click(session, frame.x + frame.width - title_height // 2 - 2, frame.y + title_height // 2)

    @staticmethod
    def press_alt_f4(session, window):
        window.click(*LABEL_AREA)
        press_keys(session, "alt+F4")

    def test_n4_ends_the_program_with_status_0_and_takes_the_icon_out(self):
        session, bar, window = self.start()
        icon = self.minimise(session, window)
        self.choose(session, self.open_menu(session, bar, icon), N4)
        self.assertEqual(bar.wait(), 0)
        wait_until(lambda: not self.icons(session), what="the icon to leave trayer")


if __name__ == "__main__":
    unittest.main()
