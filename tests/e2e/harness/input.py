"""Pointer and keyboard input through xdotool, in root coordinates, and
the retry that checks a pointer action landed."""

import time

from .waits import DEFAULT_TIMEOUT, WaitTimeout, wait_until
from .xlib import add_keysyms

# How long a window manager or a program gets to answer a click or the
# start of a drag before the action is made once more.
POINTER_ANSWER_TIME = 5.0


def act_until(act, effect, what, timeout=DEFAULT_TIMEOUT, answer_time=POINTER_ANSWER_TIME):
    """Does act() and waits for effect() to be truthy, returning its value.
    If the effect has not shown within answer_time the act was lost (a busy
    window manager, a program still settling): it is made once more and
    waited on for the rest of timeout (answer_time at least), naming what
    when it gives up."""
    act()
    try:
        return wait_until(effect, timeout=answer_time, what=what)
    except WaitTimeout:
        pass
    act()
    return wait_until(effect, timeout=max(timeout - answer_time, answer_time), what=f"{what} (after acting twice)")


def move_pointer(session, x, y):
    if session.compositor:
        session.compositor.move_pointer(int(x), int(y))
        return
    session.run(["xdotool", "mousemove", str(int(x)), str(int(y))])


def pointer_position(session):
    if session.compositor:
        return session.compositor.pointer_position()
    out = session.run(["xdotool", "getmouselocation", "--shell"]).stdout.decode()
    values = dict(line.split("=", 1) for line in out.split())
    return int(values["X"]), int(values["Y"])


def mouse_down(session, button=1):
    if session.compositor:
        session.compositor.button(button, down=True)
        return
    session.run(["xdotool", "mousedown", str(button)])


def mouse_up(session, button=1):
    if session.compositor:
        session.compositor.button(button, down=False)
        return
    session.run(["xdotool", "mouseup", str(button)])


def click(session, x, y, button=1):
    """Moves the pointer to root coordinates x, y and clicks there."""
    if session.compositor:
        move_pointer(session, x, y)
        mouse_down(session, button)
        mouse_up(session, button)
        return
    session.run(["xdotool", "mousemove", str(int(x)), str(int(y)), "click", str(button)])


def drag(session, start, end, button=1, steps=12, step_delay=0.03):
    """Presses at start, moves in steps to end and releases there (root
    coordinates). The pause between steps lets a window manager's move loop
    take its pointer grab; callers still poll for the result."""
    (x0, y0), (x1, y1) = start, end
    move_pointer(session, x0, y0)
    mouse_down(session, button)
    try:
        for i in range(1, steps + 1):
            time.sleep(step_delay)
            move_pointer(session, x0 + (x1 - x0) * i // steps, y0 + (y1 - y0) * i // steps)
        time.sleep(step_delay)
    finally:
        mouse_up(session, button)


def _keysym(char):
    code = ord(char)
    return code if 0x20 <= code <= 0x7E or 0xA0 <= code <= 0xFF else 0x1000000 + code


def type_text(session, text, delay_ms=30):
    """Types text into the window holding the keyboard focus.

    xdotool types a character the keyboard map lacks (Chinese) by binding a
    spare keycode just before the key event and unbinding it just after; a
    Qt client that reads the map late sees the keycode unbound and drops the
    character. So such characters are bound first, for the rest of the
    session, and xdotool then finds them in the map."""
    wanted = sorted({_keysym(c) for c in text if not 0x20 <= ord(c) <= 0x7E and c not in "\n\t"})
    if wanted:
        left = add_keysyms(session, wanted)
        if left:
            raise RuntimeError(f"no free keycode left for {len(left)} character(s)")
    session.run(["xdotool", "type", "--delay", str(delay_ms), "--", text])


def press_keys(session, *keys):
    """Presses and releases keys by keysym name, e.g. 'Return', 'ctrl+a'."""
    session.run(["xdotool", "key", "--", *keys])
