"""The end-to-end harness's own tests: they need no bar, only the Debian
programs of the test group and the small Qt probe client (YZ_PROBE)."""

import contextlib
import os
import stat
import subprocess
import unittest
from pathlib import Path
from unittest import mock

from harness import (
    WINDOW_MANAGERS, LoopbackHTTPServer, WaitTimeout, Window, XSession, act_until, find_windows,
    pointer_position, pixel,
    register_url_handler, root_property, run_app, screenshot, screenshot_dir, selection_owner,
    type_text, wait_for_window, wait_until, xdg_open)

# Code page 936 bytes of 天气, then "&", "#", "+" and a blank, all
# percent-encoded, then a plain letter.
BAIDU_ADDRESS = "http://www.baidu.com/baidu?word=%CC%EC%C6%F8%26%23%2B%20x"
BAIDU_REQUEST_LINE = b"GET /baidu?word=%CC%EC%C6%F8%26%23%2B%20x HTTP/1.1"


def require_probe():
    probe = os.environ.get("YZ_PROBE", "")
    if not probe or not os.access(probe, os.X_OK):
        raise unittest.SkipTest("YZ_PROBE does not name the built yz-e2e-probe client")
    return probe


def text_lines(app):
    return [line for line in app.stdout.splitlines() if line.startswith("text:")]


class SessionTest(unittest.TestCase):
    def test_session_is_private_and_leaves_nothing_behind(self):
        outside = {"WAYLAND_DISPLAY": "wayland-0", "DBUS_SESSION_BUS_ADDRESS": "unix:path=/nowhere",
                   "BROWSER": "firefox", "QT_QPA_PLATFORM": "offscreen", "XDG_CURRENT_DESKTOP": "GNOME",
                   "LC_ALL": "C"}
        with mock.patch.dict(os.environ, outside), XSession(size=(1024, 600)) as session:
            env = session.env
            for name in outside:
                self.assertNotIn(name, env)
            self.assertEqual(env["LANG"], "C.UTF-8")
            for name in ("HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"):
                self.assertTrue(Path(env[name]).is_dir(), name)
                self.assertEqual(Path(env[name]).parent, session.tmp, name)
            self.assertEqual(stat.S_IMODE(os.stat(env["XDG_RUNTIME_DIR"]).st_mode), 0o700)

            info = session.run(["xwininfo", "-root"]).stdout.decode()
            self.assertIn("Width: 1024", info)
            self.assertIn("Height: 600", info)
            self.assertIn("Depth: 24", info)
            # The display is private: without the session's cookie it refuses.
            stranger = dict(env, XAUTHORITY=str(session.tmp / "no-such-file"))
            self.assertNotEqual(subprocess.run(["xwininfo", "-root"], env=stranger, capture_output=True).returncode, 0)

            # Something detached from the session, as a browser started by a
            # launcher would be.
            subprocess.run(["setsid", "--fork", "sleep", "600"], env=env, check=True,
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            detached = wait_until(lambda: [p for p in session.processes() if p != session.xvfb.pid],
                                  what="the detached sleep")
            number = session.display.lstrip(":")
            xvfb, tmp = session.xvfb, session.tmp
            self.assertTrue(Path(f"/tmp/.X11-unix/X{number}").exists())

        self.assertIsNotNone(xvfb.poll())
        for pid in detached:
            self.assertFalse(Path(f"/proc/{pid}").exists(), f"process {pid} outlived the session")
        # Tests running beside this one may start a server on the number
        # just freed: what is there then is that server's, and names it.
        lock = Path(f"/tmp/.X{number}-lock")
        with contextlib.suppress(FileNotFoundError):
            holder = lock.read_text().strip()
            if holder:
                self.assertNotEqual(int(holder), xvfb.pid, "the session's server left its lock")
        # A server makes its lock before its socket and takes the socket away
        # first: a socket seen first has a lock by the time the lock is looked
        # for, unless it is a leftover. (Looking at the lock first, a server
        # starting between the two looks would leave a socket without one.)
        if Path(f"/tmp/.X11-unix/X{number}").exists():
            self.assertTrue(lock.exists(), "the session's server left its socket")
        self.assertFalse(tmp.exists())

    def test_session_bus_is_private_and_ends_with_the_session(self):
        with XSession(session_bus=True) as session:
            address = session.env["DBUS_SESSION_BUS_ADDRESS"]
            self.assertEqual(address, f"unix:path={session.runtime_dir / 'bus'}")
            names = session.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                                 "/org/freedesktop/DBus", "org.freedesktop.DBus.ListNames"]).stdout.decode()
            self.assertIn('"org.freedesktop.DBus"', names)
            daemon = session.service("dbus-daemon")
        self.assertIsNotNone(daemon.poll())

    def test_waiting_for_the_window_of_a_program_that_ended_fails_at_once(self):
        with XSession() as session:
            app = run_app(session, "false")
            with self.assertRaisesRegex(AssertionError, "exited with status 1"):
                app.wait_for_window(timeout=60)


class ActUntilTest(unittest.TestCase):
    """The retry behind click_until and Window.drag, with an act whose
    effect shows after a given number of tries (0: never)."""

    def test_an_act_is_made_once_more_only_when_its_effect_did_not_show(self):
        # (tries before the effect shows, acts made, what act_until returns)
        for shows_after, acts, outcome in ((1, 1, "shown"), (2, 2, "shown"), (3, 2, None), (0, 2, None)):
            with self.subTest(shows_after=shows_after):
                made = []

                def effect():
                    return "shown" if shows_after and len(made) >= shows_after else None

                def retry():
                    return act_until(lambda: made.append(1), effect, "the effect", timeout=0.4, answer_time=0.2)
                if outcome:
                    self.assertEqual(retry(), outcome)
                else:
                    with self.assertRaisesRegex(WaitTimeout, r"waiting for the effect \(after acting twice\)"):
                        retry()
                self.assertEqual(len(made), acts)


class WindowManagerTest(unittest.TestCase):
    def test_each_window_manager_frames_a_plain_client(self):
        for name in WINDOW_MANAGERS:
            with self.subTest(window_manager=name), XSession(window_manager=name) as session:
                self.assertNotEqual(selection_owner(session, "WM_S0"), 0)
                self.assertTrue(root_property(session, "_NET_SUPPORTING_WM_CHECK"))

                # Now and then xlogo shows no window under a busy machine; a
                # start whose window did not show is made once more.
                logos = []

                def start_logo():
                    for logo in logos:
                        logo.stop()
                    logos.append(run_app(session, "xlogo", args=[
                        "-geometry", "120x90+300+200", "-bg", "white", "-fg", "black"]))

                def one_logo_window():
                    found = find_windows(session, wm_class="XLogo")
                    return found[0] if len(found) == 1 else None

                try:
                    window = act_until(start_logo, one_logo_window, what="xlogo's window", answer_time=15)
                except WaitTimeout as timeout:
                    self.fail(f"{timeout}; xlogo said: {[logo.stderr for logo in logos]}")
                self.assertTrue(window.is_mapped())
                inner, outer = window.geometry(), window.frame_geometry()
                self.assertEqual((inner.width, inner.height), (120, 90))
                # Decorated: the frame holds the client and is larger.
                self.assertTrue(outer.contains(inner.x, inner.y))
                self.assertTrue(outer.contains(inner.x + inner.width - 1, inner.y + inner.height - 1))
                self.assertGreater(outer.height, inner.height)
                self.assertNotEqual(window.toplevel(), window)

                window.move_pointer(5, 6)
                self.assertEqual(pointer_position(session), (inner.x + 5, inner.y + 6))

                shot = screenshot(session, session.tmp / "root.png")
                self.assertEqual(pixel(shot, inner.x + 2, inner.y + 2), (255, 255, 255))
                self.assertEqual(pixel(shot, 0, 799), (0, 0, 0))  # bare root
                folder = screenshot_dir()
                if folder:
                    screenshot(session, folder / f"harness-{name}.png")


class ProbeClientTest(unittest.TestCase):
    """Input the bar's tests rely on, against a Qt client shaped like it."""

    def test_typing_chinese_and_symbols(self):
        probe = require_probe()
        text = "天气 &#+x 岩舟搜索"
        for name in (None, "openbox"):
            with self.subTest(window_manager=name), XSession(window_manager=name) as session:
                app = run_app(session, probe)
                window = app.wait_for_window(name="岩舟探针")
                # Without a window manager focus follows the pointer; with one
                # a click gives it.
                window.click(170, 30)
                type_text(session, text)
                wait_until(lambda: text_lines(app)[-1:] == ["text:" + text],
                           what=f"the probe to show {text!r}; it shows {text_lines(app)[-1:]}")

    def test_dragging_by_the_bare_area_moves_the_window(self):
        probe = require_probe()
        for name in (None, *WINDOW_MANAGERS):
            with self.subTest(window_manager=name), XSession(window_manager=name) as session:
                app = run_app(session, probe)
                window = app.wait_for_window()
                self.assertEqual(window.geometry(), window.frame_geometry())
                start = window.geometry()
                self.assertEqual((start.x, start.y, start.width, start.height), (208, 99, 350, 50))
                self.assertIn("_NET_WM_STATE_ABOVE", window.net_wm_state())
                window.drag((40, 10), (240, 310))
                wait_until(lambda: (window.geometry().x, window.geometry().y) == (408, 399),
                           what=f"the probe to move to 408,399; it is at {window.geometry()}")
                self.assertEqual(app.stop(), -15)


class UrlHandlerTest(unittest.TestCase):
    def test_xdg_open_hands_the_address_to_the_recorder_as_one_exact_argument(self):
        addresses = [BAIDU_ADDRESS, "https://www.google.com/search?q=a%20b%26c%23d%2Be%3D"]
        with XSession() as session:
            handler = register_url_handler(session, "recorder")
            for count, address in enumerate(addresses, 1):
                result = xdg_open(session, address)
                self.assertEqual(result.returncode, 0, result.stderr)
                records = handler.wait_for_records(count)
                self.assertEqual(len(records), count)
                self.assertEqual(records[-1].args, [address.encode("ascii")])
                self.assertNotIn("QT_QPA_PLATFORM", records[-1].env)

            # What a launching program leaks into its environment shows up.
            xdg_open(session, BAIDU_ADDRESS, extra_env={"QT_QPA_PLATFORM": "xcb"})
            self.assertEqual(handler.wait_for_records(3)[-1].env.get("QT_QPA_PLATFORM"), "xcb")

    def test_chromium_fetches_the_exact_request_line_from_the_loopback_server(self):
        with XSession() as session, LoopbackHTTPServer() as server:
            handler = register_url_handler(session, "chromium", server=server, hosts=["www.baidu.com"])
            result = xdg_open(session, BAIDU_ADDRESS, timeout=120)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(handler.wait_for_records(1)[0].args, [BAIDU_ADDRESS.encode("ascii")])
            lines = server.wait_for_requests(1, timeout=60)
            self.assertEqual(lines[0], BAIDU_REQUEST_LINE)
            self.assertEqual(server.requests[0][1].get("host"), "www.baidu.com")
            # The page came back through the same path.
            self.assertIn("loopback answer", handler.logs()[0])


class TrayTest(unittest.TestCase):
    def test_trayer_owns_the_tray_selection(self):
        with XSession(window_manager="openbox") as session:
            self.assertEqual(selection_owner(session, "_NET_SYSTEM_TRAY_S0"), 0)
            session.start_tray()
            owner = Window(session, selection_owner(session, "_NET_SYSTEM_TRAY_S0"))
            self.assertEqual(owner.title(), "trayer")


if __name__ == "__main__":
    unittest.main()
