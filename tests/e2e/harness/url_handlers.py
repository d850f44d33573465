"""Programs registered as the default handler of http and https in a
session's own XDG folders, so that the real xdg-open runs them: a recorder
of each invocation, and headless chromium behind one."""

import json

from .prerequisites import require_programs
from .waits import DEFAULT_TIMEOUT, wait_for_count

CHROMIUM = "/usr/bin/chromium"

_RECORDER_BODY = r'''
import fcntl, json, os, sys, tempfile
record = {
    "argv_hex": [os.fsencode(a).hex() for a in sys.argv[1:]],
    "argv": [os.fsencode(a).decode("utf-8", "replace") for a in sys.argv[1:]],
    "env": {k: os.fsencode(v).decode("utf-8", "replace") for k, v in os.environ.items()},
    "cwd": os.getcwd(),
    "pid": os.getpid(),
    "ppid": os.getppid(),
}
with open(RECORDS, "ab") as out:
    fcntl.flock(out, fcntl.LOCK_EX)
    out.write(json.dumps(record).encode() + b"\n")
    out.flush()
    number = sum(1 for _ in open(RECORDS, "rb"))
if CHROMIUM:
    folder = os.path.dirname(RECORDS)
    log = os.open(os.path.join(folder, "chromium-%d.log" % number), os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    os.dup2(log, 1)
    os.dup2(log, 2)
    profile = tempfile.mkdtemp(prefix="chromium-profile-", dir=folder)
    os.execv(CHROMIUM[0], CHROMIUM + ["--user-data-dir=" + profile] + [os.fsencode(a) for a in sys.argv[1:]])
'''


def _handler_script(records, chromium):
    # Appends one JSON line per invocation (arguments as hex bytes and as
    # text, environment, working directory, parent); the chromium kind then
    # hands the address to the browser.
    return ("#!/usr/bin/python3 -I\n"
            f"RECORDS = {str(records)!r}\n"
            f"CHROMIUM = {chromium!r}\n" + _RECORDER_BODY)


class Record:
    def __init__(self, data):
        self.data = data
        self.args = [bytes.fromhex(a) for a in data["argv_hex"]]
        self.env = data["env"]

    def __repr__(self):
        return f"Record(args={self.args!r})"


class UrlHandler:
    """A program registered as the default handler of http and https."""

    def __init__(self, session, kind, script, records):
        self.session = session
        self.kind = kind
        self.script = script
        self.records_path = records

    def records(self):
        if not self.records_path.exists():
            return []
        lines = self.records_path.read_bytes().splitlines()
        return [Record(json.loads(line)) for line in lines if line.strip()]

    def wait_for_records(self, n, timeout=DEFAULT_TIMEOUT):
        """Waits for at least n invocations and returns all records so far."""
        return wait_for_count(self.records, n, timeout, f"{n} invocation(s) of the {self.kind} handler")

    def logs(self):
        """What chromium printed, one text per invocation."""
        folder = self.records_path.parent
        return [p.read_text(errors="replace") for p in sorted(folder.glob("chromium-*.log"))]

    def close(self):
        pass


CHROMIUM_FLAGS = (
    "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--no-default-browser-check", "--disable-background-networking", "--disable-component-update",
    "--disable-sync", "--disable-extensions", "--disable-default-apps", "--disable-breakpad",
    "--disable-dev-shm-usage", "--no-proxy-server", "--password-store=basic", "--use-mock-keychain",
    "--disable-features=HttpsUpgrades,HttpsFirstBalancedModeAutoEnable,HttpsFirstModeV2ForEngagedSites,"
    "HttpsFirstModeIncognito,Translate,OptimizationHints,MediaRouter,DialMediaRouteProvider",
    "--dump-dom",
)


def register_url_handler(session, kind="recorder", server=None, hosts=()):
    """Makes a handler the default for x-scheme-handler/http and https in the
    session's own XDG folders, so that the real xdg-open runs it.

    kind "recorder": records each invocation (see UrlHandler.records).
    kind "chromium": records the invocation, then runs Debian's chromium
    headless on the address with each of hosts resolved to server (a
    LoopbackHTTPServer) and every other host unresolvable.
    """
    if kind not in ("recorder", "chromium"):
        raise ValueError(f"unknown handler kind {kind!r}")
    folder = session.tmp / f"handler-{kind}-{len(session.handlers)}"
    folder.mkdir()
    records = folder / "records.jsonl"
    chromium = None
    if kind == "chromium":
        require_programs(CHROMIUM)
        if server is None or not hosts:
            raise ValueError("the chromium handler needs a server and the hosts to map to it")
        rules = [f"MAP {host} 127.0.0.1:{server.port}" for host in hosts] + ["MAP * ~NOTFOUND"]
        chromium = [CHROMIUM, *CHROMIUM_FLAGS, "--host-resolver-rules=" + ", ".join(rules)]
    script = folder / f"yz-{kind}-handler"
    script.write_text(_handler_script(records, chromium))
    script.chmod(0o755)

    desktop_id = f"yz-e2e-{kind}-{len(session.handlers)}.desktop"
    applications = session.data_home / "applications"
    applications.mkdir(parents=True, exist_ok=True)
    (applications / desktop_id).write_text(
        "[Desktop Entry]\n"
        "Type=Application\n"
        f"Name=Yanzhou e2e {kind}\n"
        f"Exec={script} %u\n"
        "NoDisplay=true\n"
        "Terminal=false\n"
        "MimeType=x-scheme-handler/http;x-scheme-handler/https;\n")
    (session.config_home / "mimeapps.list").write_text(
        "[Default Applications]\n"
        f"x-scheme-handler/http={desktop_id}\n"
        f"x-scheme-handler/https={desktop_id}\n")
    handler = UrlHandler(session, kind, script, records)
    session.keep_handler(handler)
    return handler


def register_https_url_handler(session, server, hosts):
    """register_url_handler's chromium kind for a LoopbackHTTPSServer: the
    browser also takes the server's self-signed certificate."""
    handler = register_url_handler(session, "chromium", server=server, hosts=hosts)
    script = handler.script.read_text()
    handler.script.write_text(script.replace("'--dump-dom'", "'--dump-dom', '--ignore-certificate-errors'"))
    return handler
