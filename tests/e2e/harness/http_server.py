"""A loopback HTTP server, and the same behind TLS, that record each
request line exactly as it arrived."""

import http.server
import shutil
import ssl
import subprocess
import tempfile
import threading
from pathlib import Path

from .prerequisites import require_programs
from .waits import DEFAULT_TIMEOUT, wait_for_count


class LoopbackHTTPServer:
    """A threaded HTTP server on 127.0.0.1 that records each request line
    exactly as it arrived and answers a small HTML page."""

    PAGE = (b"<!DOCTYPE html><html><head><title>loopback</title></head>"
            b"<body><p id=\"ok\">loopback answer</p></body></html>")

    def __init__(self):
        self.requests = []  # (raw request line bytes without CRLF, headers dict)
        self._lock = threading.Lock()
        owner = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def handle_one_request(self):
                try:
                    self.raw_requestline = self.rfile.readline(65537)
                except OSError:
                    return
                if not self.raw_requestline:
                    self.close_connection = True
                    return
                line = self.raw_requestline.rstrip(b"\r\n")
                if not self.parse_request():
                    owner._record(line, {})
                    return
                owner._record(line, {k.lower(): v for k, v in self.headers.items()})
                self.send_response(200)
                self.send_header("Content-Type", "text/html; charset=utf-8")
                self.send_header("Content-Length", str(len(owner.PAGE)))
                self.send_header("Connection", "close")
                self.end_headers()
                if self.command != "HEAD":
                    self.wfile.write(owner.PAGE)
                self.wfile.flush()
                self.close_connection = True

            def log_message(self, *args):
                pass

        self._server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.port = self._server.server_address[1]
        self._thread = threading.Thread(target=self._server.serve_forever, kwargs={"poll_interval": 0.05},
                                        daemon=True)
        self._thread.start()

    def _record(self, line, headers):
        with self._lock:
            self.requests.append((line, headers))

    def request_lines(self):
        with self._lock:
            return [line for line, _ in self.requests]

    def wait_for_requests(self, n, timeout=DEFAULT_TIMEOUT):
        """Waits for at least n requests and returns all request lines so far."""
        return wait_for_count(self.request_lines, n, timeout, f"{n} request(s) at the loopback server")

    def close(self):
        self._server.shutdown()
        self._server.server_close()
        self._thread.join(5)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False


class LoopbackHTTPSServer(LoopbackHTTPServer):
    """LoopbackHTTPServer behind TLS, with a throwaway self-signed
    certificate (made by openssl), for addresses that use https."""

    def __init__(self):
        require_programs("openssl")
        self._folder = Path(tempfile.mkdtemp(prefix="yz-e2e-tls-"))
        key, certificate = self._folder / "key.pem", self._folder / "certificate.pem"
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                        "-subj", "/CN=loopback", "-keyout", str(key), "-out", str(certificate)],
                       check=True, capture_output=True, stdin=subprocess.DEVNULL, timeout=60)
        super().__init__()
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(certificate, key)
        # The same descriptor the serving thread waits on; nothing has
        # connected yet, since no handler knows the port.
        self._server.socket = context.wrap_socket(self._server.socket, server_side=True)

    def close(self):
        super().close()
        shutil.rmtree(self._folder, ignore_errors=True)
