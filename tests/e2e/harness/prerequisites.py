"""What a test needs before it starts: Debian programs, the bar under test,
the logo files, and where screenshots worth keeping go."""

import os
import shutil
import tempfile
import unittest
from pathlib import Path


def missing_programs(programs):
    return [p for p in programs if shutil.which(p) is None]


def require_programs(*programs):
    """Skips the calling test when a program of the test group is missing."""
    missing = missing_programs(programs)
    if missing:
        raise unittest.SkipTest(
            "missing programs: " + ", ".join(missing)
            + " (install them with scripts/install-deps.sh test)")


def require_bar():
    """The path of the bar under test, from YZ_BAR; skips the test without it."""
    bar = os.environ.get("YZ_BAR", "")
    if not bar:
        raise unittest.SkipTest("YZ_BAR is not set: the yanzhou-search target is not part of this build")
    if not os.access(bar, os.X_OK):
        raise unittest.SkipTest(f"YZ_BAR names {bar}, which is not an executable file: build yanzhou-search first")
    return bar


def source_dir():
    """The project's source tree: YZ_SOURCE_DIR, or the one holding this file."""
    return Path(os.environ.get("YZ_SOURCE_DIR") or Path(__file__).resolve().parents[3])


def logo_folder(session, *names):
    """A new folder in the session holding the named logo files shipped in
    data/ (both when none is named). The bar's about window loads
    "logo1.bmp" and "logo2.bmp" from its current directory once a second
    and reports a missing one in a message box, so start the bar in such a
    folder unless the test is about that report."""
    folder = Path(tempfile.mkdtemp(prefix="logos-", dir=session.tmp))
    for name in names or ("logo1.bmp", "logo2.bmp"):
        shutil.copyfile(source_dir() / "data" / name, folder / name)
    return folder


def screenshot_dir():
    """Where screenshots worth keeping go (YZ_SCREENSHOTS), created on demand."""
    folder = os.environ.get("YZ_SCREENSHOTS")
    if not folder:
        return None
    Path(folder).mkdir(parents=True, exist_ok=True)
    return Path(folder)
