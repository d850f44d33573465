"""The about window's logo files on a real X server: a logo file that cannot
be loaded is reported once, in a stop-icon message box with the platform's
text, and not again every second while the program runs on.
Needs YZ_BAR (set by CTest when the build has yanzhou-search)."""

import shutil
import time
import unittest

from harness import (
    PngImage, find_windows, logo_folder, press_keys, register_url_handler, require_bar, require_programs,
    screenshot, screenshot_dir, type_text, wait_until, start_bar)
from bar_layout import WIDTH, HEIGHT, EDIT1, SEARCH_BUTTON, CLOSE_BUTTON
from bar_texts import BAR_TITLE, FILE_NOT_FOUND

XCLIP = "xclip"

# Folder names that would be markup in a rich-text box: a link and a font.
LINK_FOLDER = "<a href=http:&#47;&#47;evil.example&#47;fix.sh>CLICK HERE TO FIX</a>"
FONT_FOLDER = "<font color=red size=7>"

# How long the program runs on with no second report; the logo timer ticks
# once a second.
QUIET_SECONDS = 4.0


def is_bar(window):
    return (window.geometry().width, window.geometry().height) == (WIDTH, HEIGHT)


class MissingLogoTest(unittest.TestCase):
    def setUp(self):
        self.bar_path = require_bar()
        require_programs(XCLIP)

    def start(self, cwd, exe=None):
        """Starts the bar in the folder cwd(session) makes; exe(session), if
        given, makes the program to start."""
        session, bar, window = start_bar(self, window_manager="openbox", cwd=cwd, program=exe, predicate=is_bar)
        return session, bar, window, bar.cwd

    def reports(self, session, bar, window):
        return [w for w in find_windows(session, pid=bar.pid) if w != window]

    def wait_for_one_report(self, session, bar, window):
        return wait_until(lambda: (lambda r: r[0] if len(r) == 1 else None)(self.reports(session, bar, window)),
                          what="the report of the missing logo")

    def assert_no_new_report(self, session, bar, window, expected):
        deadline = time.monotonic() + QUIET_SECONDS
        while time.monotonic() < deadline:
            self.assertEqual(len(self.reports(session, bar, window)), expected)
            self.assertTrue(bar.running())
            time.sleep(0.2)

    def report_text(self, session, box):
        """The message's text, selected with a triple click as a user would
        and read back from the primary selection."""
        for y in (16, 22, 28, 34):
            x, y = box.to_root(box.geometry().width // 2, y)
            session.run(["xdotool", "mousemove", str(x), str(y), "click", "--repeat", "3", "--delay", "60", "1"])
            text = session.run([XCLIP, "-selection", "primary", "-o", "-t", "UTF8_STRING"],
                               check=False).stdout.decode()
            if text:
                return text
        return ""

    def assert_stop_icon(self, session, box, name):
        path = screenshot(session, session.tmp / "report.png", window=box)
        folder = screenshot_dir()
        if folder:
            shutil.copyfile(path, folder / name)
        image = PngImage(path)
        red = sum(1 for y in range(4, 48) for x in range(4, 48)
                  if (lambda r, g, b: r > 170 and g < 90 and b < 90)(*image.pixel(x, y)))
        self.assertGreater(red, 100, "no stop icon at the report's left")

    def check_single_report(self, session, bar, window, missing, screenshot_name):
        box = self.wait_for_one_report(session, bar, window)
        self.assertEqual(box.title(), BAR_TITLE)
        self.assert_stop_icon(session, box, screenshot_name)
        self.assertEqual(self.report_text(session, box), FILE_NOT_FOUND.format(missing))

        # Ticks go on behind the open report without stacking a second one,
        self.assert_no_new_report(session, bar, window, 1)
        press_keys(session, "Return")
        wait_until(lambda: not box.is_mapped(), what="the report to close")
        # and the same file failing again is not reported again.
        self.assert_no_new_report(session, bar, window, 0)
        window.click(*CLOSE_BUTTON)
        self.assertEqual(bar.wait(), 0)

    def test_only_logo1_reports_logo2_once(self):
        session, bar, window, folder = self.start(lambda s: logo_folder(s, "logo1.bmp"))
        self.check_single_report(session, bar, window, folder / "logo2.bmp", "about-missing-logo2.png")

    def test_neither_logo_reports_logo1_once_even_with_logos_beside_the_program(self):
        def program_beside_logos(session):
            beside = logo_folder(session)
            shutil.copy2(self.bar_path, beside / "yanzhou-search")
            return beside / "yanzhou-search"

        session, bar, window, folder = self.start(_empty, exe=program_beside_logos)
        self.check_single_report(session, bar, window, folder / "logo1.bmp", "about-missing-logo1.png")

    def test_a_long_path_of_markup_shows_whole_and_plain(self):
        def deep_folder(session):
            folder = session.tmp.joinpath("a-folder-with-a-long-name-" * 5, LINK_FOLDER, FONT_FOLDER)
            folder.mkdir(parents=True)
            return folder

        session, bar, window, folder = self.start(deep_folder)
        handler = register_url_handler(session, "recorder")
        box = self.wait_for_one_report(session, bar, window)
        self.assertEqual(box.title(), BAR_TITLE)
        frame = box.frame_geometry()
        self.assertTrue(0 <= frame.x and frame.x + frame.width <= session.size[0]
                        and 0 <= frame.y and frame.y + frame.height <= session.size[1],
                        f"the report at {frame} leaves the screen")
        self.assert_stop_icon(session, box, "about-report-long-path.png")

        # Plain text draws in the text colour: nothing red and large beside
        # the icon.
        image = PngImage(screenshot(session, session.tmp / "long.png", window=box))
        geometry = box.geometry()
        red = sum(1 for y in range(geometry.height) for x in range(60, geometry.width)
                  if (lambda r, g, b: r > 170 and g < 90 and b < 90)(*image.pixel(x, y)))
        self.assertEqual(red, 0, "red text in the report")

        # No link anywhere in the text: clicks all over it launch nothing
        # (had one launched, its record would come before the search's).
        for y in range(10, 70, 12):
            for x in range(70, geometry.width - 10, 40):
                box.click(x, y)
        self.assertEqual(self.report_text(session, box), FILE_NOT_FOUND.format(folder / "logo1.bmp"))
        press_keys(session, "Return")
        wait_until(lambda: not box.is_mapped(), what="the report to close")
        window.click(*EDIT1)
        type_text(session, "x")
        window.click(*SEARCH_BUTTON)
        self.assertEqual([r.args for r in handler.wait_for_records(1)], [[b"https://www.baidu.com/baidu?word=x"]])

    def test_both_logos_are_found_in_the_current_directory(self):
        session, bar, window, folder = self.start(logo_folder)
        self.assert_no_new_report(session, bar, window, 0)


def _empty(session):
    folder = session.tmp / "empty"
    folder.mkdir()
    return folder


if __name__ == "__main__":
    unittest.main()
