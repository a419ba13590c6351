"""Finishes the web page's folder after the program is linked (scripts/web runs it; run it again after
putting one of the optional files beside index.html):

- the home-screen icons and the favicon, drawn by tools/generate_icons.py;
- manifest.webmanifest, the page's description for a phone's home screen;
- page-files.json: every file the page needs, with its size and content hash, and which of the optional
  files (sdk.json, remote_config.json, settings.json) are there, so that the page asks only for those;
- sw.js, the service worker, carrying the same list: a changed file changes the worker, which is how a
  browser learns of a new build;
- a brotli (.br) and a gzip (.gz) copy of each file that compresses, for the server to send as they are.

    python3 web/finish_page.py FOLDER
"""

import base64
import gzip
import hashlib
import json
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tools"))

import generate_icons  # noqa: E402

# The files of every build, in the order the page needs them.
PAGE_FILES = ["index.html", "page.js", "index.js", "index.wasm", "index.data", "manifest.webmanifest",
              "favicon.png", "apple-touch-icon.png", "icon-192.png", "icon-512.png", "icon-maskable-512.png"]
# Files a deployment may put beside the page; the services read them from the data directory.
OPTIONAL_FILES = ["sdk.json", "remote_config.json", "settings.json"]
# What is worth compressing (images are compressed already).
COMPRESSED_ENDINGS = (".html", ".js", ".wasm", ".data", ".json", ".webmanifest")
LIST_NAME = "page-files.json"
WORKER_NAME = "sw.js"


def sha256(path):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            digest.update(block)
    return digest.digest()


def newer(target, *sources):
    """Whether target exists and is at least as new as every source."""
    if not os.path.exists(target):
        return False
    time = os.stat(target).st_mtime_ns
    return all(os.stat(source).st_mtime_ns <= time for source in sources)


def write_if_changed(path, text):
    """Writes text unless the file holds it already (its time stays, so its compressed copies stay valid)."""
    data = text.encode("utf-8")
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return
    with open(path, "wb") as f:
        f.write(data)


def draw_icons(folder):
    generator = os.path.join(ROOT, "tools", "generate_icons.py")
    if all(newer(os.path.join(folder, name), generator) for name, *_ in generate_icons.WEB_ICONS):
        return
    generate_icons.write_web_icons(folder)


def compress(folder, names):
    brotli = shutil.which("brotli")
    if not brotli:
        print("finish_page: no brotli program (Debian's brotli): only gzip copies", file=sys.stderr)
    for name in names:
        path = os.path.join(folder, name)
        if not name.endswith(COMPRESSED_ENDINGS):
            continue
        gz = path + ".gz"
        if not newer(gz, path):
            with open(path, "rb") as f:
                data = f.read()
            with open(gz + ".part", "wb") as out:
                # No name and no time in the header: the same file compresses to the same bytes.
                with gzip.GzipFile(filename="", mode="wb", compresslevel=9, fileobj=out, mtime=0) as z:
                    z.write(data)
            os.replace(gz + ".part", gz)
        br = path + ".br"
        if brotli and not newer(br, path):
            subprocess.run([brotli, "--best", "--force", "--no-copy-stat", "--output=" + br + ".part", path], check=True)
            os.replace(br + ".part", br)
        # A compressed copy that is no smaller is no use: the file goes as it is.
        for copy in (gz, br):
            if os.path.exists(copy) and os.path.getsize(copy) >= os.path.getsize(path):
                os.remove(copy)
    # Copies of optional files that are gone would be served by hosts that look for them first.
    for name in OPTIONAL_FILES:
        if not os.path.exists(os.path.join(folder, name)):
            for ending in (".gz", ".br"):
                if os.path.exists(os.path.join(folder, name + ending)):
                    os.remove(os.path.join(folder, name + ending))


def finish(folder):
    missing = [name for name in ("index.html", "page.js", "index.js", "index.wasm", "index.data")
               if not os.path.exists(os.path.join(folder, name))]
    if missing:
        raise SystemExit(f"finish_page: {folder} lacks {', '.join(missing)}: build the page first")
    draw_icons(folder)
    shutil.copyfile(os.path.join(HERE, "manifest.webmanifest"), os.path.join(folder, "manifest.webmanifest"))

    optional = [name for name in OPTIONAL_FILES if os.path.isfile(os.path.join(folder, name))]
    files = []
    for name in PAGE_FILES + optional:
        path = os.path.join(folder, name)
        digest = sha256(path)
        files.append({"name": name, "bytes": os.path.getsize(path),
                      "sha256": base64.b64encode(digest).decode("ascii")})
    version = hashlib.sha256(json.dumps(files, sort_keys=True).encode()).hexdigest()[:16]
    listing = {"version": version, "files": files, "optional": optional}
    text = json.dumps(listing, indent=1) + "\n"
    write_if_changed(os.path.join(folder, LIST_NAME), text)

    with open(os.path.join(HERE, "sw.js"), encoding="utf-8") as f:
        worker = f.read()
    marker = "const PAGE_FILES = null;"
    if marker not in worker:
        raise SystemExit(f"finish_page: web/sw.js lacks the line '{marker}'")
    worker = worker.replace(marker, "const PAGE_FILES = " + json.dumps(listing) + ";")
    write_if_changed(os.path.join(folder, WORKER_NAME), worker)

    compress(folder, PAGE_FILES + optional + [LIST_NAME, WORKER_NAME])
    return listing


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    listing = finish(sys.argv[1])
    total = sum(entry["bytes"] for entry in listing["files"])
    print(f"finish_page: build {listing['version']}, {len(listing['files'])} files, {total} bytes before compression"
          + (f", optional: {', '.join(listing['optional'])}" if listing["optional"] else ""))


if __name__ == "__main__":
    main()
