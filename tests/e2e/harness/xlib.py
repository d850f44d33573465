"""The few libX11 calls no command-line tool offers, through ctypes: who
owns a selection, lasting additions to the keyboard map, and asking the
window manager for a window state as a pager would."""

import contextlib
import ctypes
import ctypes.util
import os


class _Xlib:
    """The few libX11 calls no command-line tool offers: selection owners
    and lasting additions to the keyboard map."""

    def __init__(self):
        lib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        lib.XOpenDisplay.restype = ctypes.c_void_p
        lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        lib.XInternAtom.restype = ctypes.c_ulong
        lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        lib.XGetSelectionOwner.restype = ctypes.c_ulong
        lib.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        lib.XDisplayKeycodes.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                         ctypes.POINTER(ctypes.c_int)]
        lib.XGetKeyboardMapping.restype = ctypes.POINTER(ctypes.c_ulong)
        lib.XGetKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int,
                                            ctypes.POINTER(ctypes.c_int)]
        lib.XChangeKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                               ctypes.POINTER(ctypes.c_ulong), ctypes.c_int]
        lib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        lib.XFree.argtypes = [ctypes.c_void_p]
        self.lib = lib

    @contextlib.contextmanager
    def connect(self, session):
        # XOpenDisplay reads XAUTHORITY from the environment of this process.
        saved = os.environ.get("XAUTHORITY")
        os.environ["XAUTHORITY"] = str(session.xauthority)
        try:
            dpy = self.lib.XOpenDisplay(session.display.encode())
        finally:
            if saved is None:
                del os.environ["XAUTHORITY"]
            else:
                os.environ["XAUTHORITY"] = saved
        if not dpy:
            raise RuntimeError(f"cannot open display {session.display}")
        try:
            yield dpy
        finally:
            self.lib.XCloseDisplay(dpy)

    def selection_owner(self, session, selection):
        with self.connect(session) as dpy:
            atom = self.lib.XInternAtom(dpy, selection.encode(), 0)
            return int(self.lib.XGetSelectionOwner(dpy, atom))

    def keyboard_map(self, dpy):
        low, high = ctypes.c_int(), ctypes.c_int()
        self.lib.XDisplayKeycodes(dpy, ctypes.byref(low), ctypes.byref(high))
        count = high.value - low.value + 1
        per = ctypes.c_int()
        table = self.lib.XGetKeyboardMapping(dpy, low.value, count, ctypes.byref(per))
        try:
            keymap = {low.value + i: [table[i * per.value + j] for j in range(per.value)] for i in range(count)}
        finally:
            self.lib.XFree(table)
        return keymap

    def add_keysyms(self, session, keysyms):
        """Binds each keysym missing from the keyboard map to a free keycode
        and leaves it there. Returns the keysyms that found no free keycode."""
        with self.connect(session) as dpy:
            keymap = self.keyboard_map(dpy)
            present = {sym for syms in keymap.values() for sym in syms}
            free = sorted((code for code, syms in keymap.items() if not any(syms)), reverse=True)
            left = []
            for sym in keysyms:
                if sym in present:
                    continue
                if not free:
                    left.append(sym)
                    continue
                both = (ctypes.c_ulong * 2)(sym, sym)
                self.lib.XChangeKeyboardMapping(dpy, free.pop(), 2, both, 1)
                present.add(sym)
            self.lib.XSync(dpy, 0)
            return left

    def send_wm_state(self, session, window_id, add, *states):
        """Asks the window manager, as a pager would, to add or remove
        _NET_WM_STATE atoms of a window."""
        class ClientMessage(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                        ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                        ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                        ("data", ctypes.c_long * 5)]

        class Event(ctypes.Union):
            _fields_ = [("client", ClientMessage), ("pad", ctypes.c_long * 24)]

        self.lib.XDefaultRootWindow.restype = ctypes.c_ulong
        self.lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.lib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                        ctypes.c_void_p]
        with self.connect(session) as dpy:
            event = Event()
            event.client.type = 33  # ClientMessage
            event.client.window = window_id
            event.client.message_type = self.lib.XInternAtom(dpy, b"_NET_WM_STATE", 0)
            event.client.format = 32
            atoms = [self.lib.XInternAtom(dpy, state.encode(), 0) for state in states] + [0, 0]
            event.client.data[:] = [1 if add else 0, atoms[0], atoms[1], 2, 0]
            substructure = (1 << 19) | (1 << 20)
            self.lib.XSendEvent(dpy, self.lib.XDefaultRootWindow(dpy), 0, substructure, ctypes.byref(event))
            self.lib.XSync(dpy, 0)


_xlib = None


def _x():
    global _xlib
    if _xlib is None:
        _xlib = _Xlib()
    return _xlib


def selection_owner(session, selection):
    """The window id owning an X selection (0 when nobody owns it)."""
    return _x().selection_owner(session, selection)


def add_keysyms(session, keysyms):
    """Binds each keysym missing from the keyboard map to a free keycode for
    the rest of the session; returns those that found no free keycode."""
    return _x().add_keysyms(session, keysyms)


def send_wm_state(session, window_id, add, *states):
    """Asks the window manager to add or remove _NET_WM_STATE atoms."""
    _x().send_wm_state(session, window_id, add, *states)
