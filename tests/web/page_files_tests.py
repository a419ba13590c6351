"""The web page's files without a browser: what web/finish_page.py writes beside a build (the list of
files with their hashes, the worker carrying it, the compressed copies) and how web/serve.py answers a
browser (the copy its Accept-Encoding takes, 304 for what it has, nothing outside the page).

    python3 tests/web/page_files_tests.py
"""

import base64
import gzip
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import urllib.error
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "web"))

import finish_page  # noqa: E402
import serve  # noqa: E402


def small_page(folder):
    """The files a link leaves, with made-up contents that compress."""
    for name in ("index.html", "page.js", "index.js", "index.wasm", "index.data"):
        with open(os.path.join(folder, name), "w") as f:
            f.write(f"{name} " * 400)


class FinishedPage(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="brindlemoss-finish-")
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)
        small_page(self.folder)

    def read(self, name):
        with open(os.path.join(self.folder, name), "rb") as f:
            return f.read()

    def test_the_list_names_every_file_with_its_hash_and_the_worker_carries_it(self):
        listing = finish_page.finish(self.folder)
        names = [entry["name"] for entry in listing["files"]]
        self.assertEqual(names, finish_page.PAGE_FILES)
        for entry in listing["files"]:
            data = self.read(entry["name"])
            self.assertEqual(entry["bytes"], len(data), entry["name"])
            self.assertEqual(base64.b64decode(entry["sha256"]), hashlib.sha256(data).digest(), entry["name"])
        self.assertEqual(json.loads(self.read("page-files.json")), listing)
        worker = self.read("sw.js").decode()
        self.assertIn("const PAGE_FILES = " + json.dumps(listing) + ";", worker)
        # Every compressed copy decodes to its file.
        for name in ("index.wasm", "sw.js", "page-files.json"):
            self.assertEqual(gzip.decompress(self.read(name + ".gz")), self.read(name), name)
            if shutil.which("brotli"):
                decoded = subprocess.run(["brotli", "--decompress", "--stdout", os.path.join(self.folder, name + ".br")],
                                         capture_output=True, check=True).stdout
                self.assertEqual(decoded, self.read(name), name)

    def test_the_version_follows_the_files_and_the_optional_ones_present(self):
        first = finish_page.finish(self.folder)
        cases = [
            ("nothing changed", lambda: None, False, []),
            ("a file of the build changed", lambda: self.write("index.js", "changed"), True, []),
            ("a file put beside the page", lambda: self.write("settings.json", "{}"), True, ["settings.json"]),
            ("that file gone again", lambda: os.remove(os.path.join(self.folder, "settings.json")), True, []),
        ]
        version = first["version"]
        for name, change, changes, optional in cases:
            with self.subTest(name):
                change()
                listing = finish_page.finish(self.folder)
                self.assertEqual(listing["version"] != version, changes)
                self.assertEqual(listing["optional"], optional)
                self.assertEqual([e["name"] for e in listing["files"]], finish_page.PAGE_FILES + optional)
                version = listing["version"]
        self.assertFalse(os.path.exists(os.path.join(self.folder, "settings.json.gz")), "no copy of a file gone")

    def test_an_unfinished_build_is_refused(self):
        os.remove(os.path.join(self.folder, "index.wasm"))
        with self.assertRaises(SystemExit) as raised:
            finish_page.finish(self.folder)
        self.assertIn("index.wasm", str(raised.exception))

    def write(self, name, text):
        with open(os.path.join(self.folder, name), "w") as f:
            f.write(text)


class ServedPage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="brindlemoss-serve-")
        small_page(cls.folder)
        finish_page.finish(cls.folder)
        with open(os.path.join(cls.folder, ".secret"), "w") as f:
            f.write("not for the page")
        cls.server = serve.Server(cls.folder)

    @classmethod
    def tearDownClass(cls):
        cls.server.close()
        shutil.rmtree(cls.folder, ignore_errors=True)

    def get(self, path, headers=None, method="GET"):
        request = urllib.request.Request(self.server.url + path, headers=headers or {}, method=method)
        try:
            with urllib.request.urlopen(request) as response:
                return response.status, dict(response.headers), response.read()
        except urllib.error.HTTPError as error:
            return error.code, dict(error.headers), b""

    def test_each_browser_gets_the_copy_it_can_read(self):
        with open(os.path.join(self.folder, "index.wasm"), "rb") as f:
            plain = f.read()
        cases = [
            ("brotli first", "gzip, deflate, br, zstd", "br"),
            ("gzip only", "gzip, deflate", "gzip"),
            ("brotli refused", "br;q=0, gzip", "gzip"),
            ("nothing compressed", "", None),
            ("identity only", "identity", None),
        ]
        for name, accepted, encoding in cases:
            with self.subTest(name):
                if encoding == "br" and not shutil.which("brotli"):
                    continue
                status, headers, body = self.get("index.wasm", {"Accept-Encoding": accepted})
                self.assertEqual(status, 200)
                self.assertEqual(headers.get("Content-Type"), "application/wasm", "streaming compilation needs it")
                self.assertEqual(headers.get("Content-Encoding"), encoding)
                self.assertEqual(headers.get("Vary"), "Accept-Encoding")
                self.assertEqual(headers.get("Cache-Control"), "no-cache")
                if encoding == "gzip":
                    body = gzip.decompress(body)
                elif encoding == "br":
                    body = subprocess.run(["brotli", "--decompress", "--stdout"], input=body, capture_output=True,
                                          check=True).stdout
                self.assertEqual(body, plain)

    def test_a_file_newer_than_its_copy_is_sent_as_it_is(self):
        path = os.path.join(self.folder, "page.js")
        with open(path, "a") as f:
            f.write("// changed after the build was finished\n")
        self.addCleanup(finish_page.finish, self.folder)
        status, headers, body = self.get("page.js", {"Accept-Encoding": "gzip, br"})
        self.assertEqual((status, headers.get("Content-Encoding")), (200, None))
        self.assertTrue(body.endswith(b"// changed after the build was finished\n"))

    def test_what_the_browser_has_is_not_sent_again(self):
        status, headers, _ = self.get("sw.js", {"Accept-Encoding": "gzip"})
        self.assertEqual(status, 200)
        again, _, body = self.get("sw.js", {"Accept-Encoding": "gzip", "If-None-Match": headers["ETag"]})
        self.assertEqual((again, body), (304, b""))
        other, _, _ = self.get("sw.js", {"Accept-Encoding": "gzip", "If-None-Match": '"another"'})
        self.assertEqual(other, 200)

    def test_only_the_page_s_files_are_served(self):
        cases = [("a missing file", "sdk.json", 404), ("a compressed copy by its own name", "index.wasm.gz", 404),
                 ("a hidden file", ".secret", 404), ("outside the folder", "../../etc/passwd", 404),
                 ("the folder itself", "", 200), ("a head request", "index.html", 200)]
        for name, path, expected in cases:
            with self.subTest(name):
                status, _, _ = self.get(path, method="HEAD" if name == "a head request" else "GET")
                self.assertEqual(status, expected)


if __name__ == "__main__":
    unittest.main(verbosity=2)
