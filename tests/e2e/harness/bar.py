"""The bar under test, started in a session: the one way the tests and the
demo start it, so a change to how it starts is made once."""

from .apps import run_app
from .prerequisites import logo_folder, require_bar
from .waits import DEFAULT_TIMEOUT
from .xsession import XSession


def run_bar(session, program=None, cwd=None, extra_env=None, args=()):
    """Starts the bar (program, or YZ_BAR) in a session that is already up,
    in cwd or a new folder holding both logo files, and returns its App."""
    return run_app(session, program or require_bar(), cwd=cwd or logo_folder(session),
                   extra_env=extra_env, args=args)


def start_bar(test, program=None, cwd=None, extra_env=None, args=(), name=None, predicate=None,
              timeout=DEFAULT_TIMEOUT, **session_options):
    """A new session for the test, closed when the test ends, with the bar
    running in it; returns (session, bar, window) once its window shows.

    session_options go to XSession; cwd and program may also be functions
    of the session, for a folder or program made inside it; name and
    predicate pick the bar's window as App.wait_for_window does."""
    session = test.enterContext(XSession(**session_options))
    bar = run_bar(session, program=program(session) if callable(program) else program,
                  cwd=cwd(session) if callable(cwd) else cwd, extra_env=extra_env, args=args)
    window = bar.wait_for_window(name=name, predicate=predicate, timeout=timeout)
    return session, bar, window
