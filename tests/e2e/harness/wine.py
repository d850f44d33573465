"""The Windows program under Wine on a session's X server.

One Wine prefix serves a whole run (made once with `wineboot -i`, which
takes half a minute); each session gets its own wineserver in it, started
with the session's DISPLAY and tagged like the session's other programs, so
it ends with the session. Wine's ANSI code page follows the Unix locale: a
zh_CN.UTF-8 locale built with localedef into a private LOCPATH gives 936.
"""

import os
import subprocess
from pathlib import Path

from .apps import run_app
from .prerequisites import require_programs

LOCALE = "zh_CN.UTF-8"


def _run_folder():
    return Path(os.environ.get("YZ_WINE_FOLDER", "/tmp/yanzhou-search-wine"))


def _locales():
    folder = _run_folder() / "locales"
    if not (folder / LOCALE / "LC_CTYPE").exists():
        folder.mkdir(parents=True, exist_ok=True)
        subprocess.run(["localedef", "-i", "zh_CN", "-f", "UTF-8", str(folder / LOCALE)],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return folder


def wine_env(session):
    """The environment of Wine programs in the session: the run's prefix, a
    zh_CN UTF-8 locale, no debug output, no Mono or Gecko installer."""
    return {"WINEPREFIX": str(_run_folder() / "prefix"), "WINEDEBUG": "-all",
            "WINEDLLOVERRIDES": "mscoree,mshtml=", "LC_ALL": LOCALE, "LOCPATH": str(_locales())}


def _prefix(session, env):
    prefix = Path(env["WINEPREFIX"])
    if not (prefix / "system.reg").exists():
        prefix.mkdir(parents=True, exist_ok=True)
        subprocess.run(["wineboot", "-i"], env={**session.env, **env}, check=True, timeout=300,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # The server wineboot left has no part in any session.
        subprocess.run(["wineserver", "-w"], env={**session.env, **env}, timeout=60)


def run_wine_app(session, exe, cwd=None, wine_debug=None):
    """Starts a Windows program under Wine in the session. wine_debug, if
    given, is the WINEDEBUG of the program and of the Wine programs it
    starts (explorer, which serves the tray, among them)."""
    require_programs("wine", "wineserver", "localedef")
    env = wine_env(session)
    _prefix(session, env)
    if wine_debug:
        env["WINEDEBUG"] = wine_debug
    return run_app(session, "wine", cwd=cwd, extra_env=env, args=[str(exe)])
