"""Serves the web page's folder (build/web) the way a static host should: each file with its type, the
pre-compressed copy that web/finish_page.py wrote beside it (name.br, else name.gz) when the browser
accepts that encoding, an ETag from the file's content, and "no-cache" so that a browser asks again (a
304 answer costs a few header bytes) and a new build is seen at once.

    python3 web/serve.py FOLDER [--port N] [--bind ADDRESS]

tests/web and bench/web import PageHandler and Server from here, so they load the page as players do.
"""

import argparse
import functools
import hashlib
import http.server
import os
import threading

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".json": "application/json",
    ".webmanifest": "application/manifest+json",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".png": "image/png",
    ".ico": "image/x-icon",
    ".txt": "text/plain; charset=utf-8",
}
# Encodings in the order they are preferred, with the ending of their file.
ENCODINGS = [("br", ".br"), ("gzip", ".gz")]


def accepted_encodings(header):
    """The encodings an Accept-Encoding header allows (those given a q of 0 are refused)."""
    allowed = set()
    for part in (header or "").split(","):
        name, _, params = part.strip().partition(";")
        name = name.strip().lower()
        q = 1.0
        for param in params.split(";"):
            key, _, value = param.strip().partition("=")
            if key == "q":
                try:
                    q = float(value)
                except ValueError:
                    q = 0.0
        if name and q > 0:
            allowed.add(name)
    return allowed


class _Etags:
    """Content hashes of served files, remembered while a file's size and time stay the same."""

    def __init__(self):
        self._known = {}
        self._lock = threading.Lock()

    def of(self, path, stat):
        key = (path, stat.st_size, stat.st_mtime_ns)
        with self._lock:
            if key in self._known:
                return self._known[key]
        digest = hashlib.sha256()
        with open(path, "rb") as f:
            for block in iter(lambda: f.read(1 << 20), b""):
                digest.update(block)
        tag = '"' + digest.hexdigest()[:32] + '"'
        with self._lock:
            self._known[key] = tag
        return tag


_ETAGS = _Etags()


class PageHandler(http.server.SimpleHTTPRequestHandler):
    """GET and HEAD of the page's files, pre-compressed where the browser takes it."""

    quiet = True
    # Extra headers every answer carries (a test may set some).
    extra_headers = {}

    def log_message(self, *args):
        if not self.quiet:
            super().log_message(*args)

    def copyfile(self, source, outputfile):
        try:
            super().copyfile(source, outputfile)
        except (BrokenPipeError, ConnectionResetError):
            pass  # the browser went on without the rest (a page closed mid-download)

    def list_directory(self, path):
        self.send_error(404, "No listing")
        return None

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            if not self.path.split("?", 1)[0].endswith("/"):
                return super().send_head()  # the redirect to the folder's address
            path = os.path.join(path, "index.html")
        name = os.path.basename(path)
        if not os.path.isfile(path) or name.endswith((".br", ".gz")) or name.startswith("."):
            self.send_error(404, "File not found")
            return None
        served, encoding = path, None
        allowed = accepted_encodings(self.headers.get("Accept-Encoding"))
        for candidate, ending in ENCODINGS:
            compressed = path + ending
            if candidate in allowed and os.path.isfile(compressed) and \
                    os.stat(compressed).st_mtime_ns >= os.stat(path).st_mtime_ns:
                served, encoding = compressed, candidate
                break
        try:
            f = open(served, "rb")
        except OSError:
            self.send_error(404, "File not found")
            return None
        stat = os.fstat(f.fileno())
        etag = _ETAGS.of(served, stat)
        if etag in [t.strip() for t in self.headers.get("If-None-Match", "").split(",")]:
            f.close()
            self.send_response(304)
            self._common_headers(etag, encoding)
            self.end_headers()
            return None
        self.send_response(200)
        self.send_header("Content-Type", TYPES.get(os.path.splitext(name)[1], "application/octet-stream"))
        self.send_header("Content-Length", str(stat.st_size))
        self._common_headers(etag, encoding)
        self.end_headers()
        return f

    def _common_headers(self, etag, encoding):
        self.send_header("ETag", etag)
        self.send_header("Cache-Control", "no-cache")
        self.send_header("Vary", "Accept-Encoding")
        if encoding:
            self.send_header("Content-Encoding", encoding)
        for key, value in self.extra_headers.items():
            self.send_header(key, value)


class Server:
    """Serves a folder on an address of this machine (a free port unless one is given), in a thread."""

    def __init__(self, folder, port=0, bind="127.0.0.1", handler=PageHandler):
        self.folder = folder
        self._httpd = http.server.ThreadingHTTPServer((bind, port), functools.partial(handler, directory=folder))
        self._httpd.daemon_threads = True
        self.url = f"http://{bind}:{self._httpd.server_address[1]}/"
        self._thread = threading.Thread(target=self._httpd.serve_forever, daemon=True)
        self._thread.start()

    def close(self):
        self._httpd.shutdown()
        self._httpd.server_close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("folder")
    parser.add_argument("--port", type=int, default=8019)
    parser.add_argument("--bind", default="127.0.0.1")
    options = parser.parse_args()
    PageHandler.quiet = False
    handler = functools.partial(PageHandler, directory=options.folder)
    with http.server.ThreadingHTTPServer((options.bind, options.port), handler) as httpd:
        print(f"serving {options.folder} on http://{options.bind}:{options.port}/index.html (Ctrl-C ends)", flush=True)
        try:
            httpd.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()
