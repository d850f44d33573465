"""Waiting on effects: every wait names what it waited for when it gives up."""

import time

DEFAULT_TIMEOUT = 30.0


class WaitTimeout(AssertionError):
    """A condition polled for did not come true in time."""


def wait_until(predicate, timeout=DEFAULT_TIMEOUT, interval=0.05, what="condition"):
    """Polls predicate until it returns something truthy and returns that."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise WaitTimeout(f"timed out after {timeout:g} s waiting for {what}")
        time.sleep(interval)


def wait_for_count(items, n, timeout, what):
    """Polls items() until it holds at least n entries and returns them all."""
    return wait_until(lambda: (lambda found: found if len(found) >= n else None)(items()), timeout, what=what)
