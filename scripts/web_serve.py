#!/usr/bin/env python3
"""Serves the browser build (a folder with cubedrive.html, .js, .wasm, .data,
the manifest, the service worker and the icons; scripts/web.sh builds it).

   python3 scripts/web_serve.py [--host 127.0.0.1] [--port 8080] [--quiet] FOLDER

"/" is the game page. Files are sent with their proper types (application/wasm
lets the browser compile while downloading), compressed when the browser
takes it: the build's .br copy (brotli, which browsers take over https and
localhost) or its .gz copy, never compressed on the fly. Every answer is
"no-cache" with an ETag, so a rebuilt game is what the next load gets while
an unchanged file costs a 304. Only the page's own files are served.
With --port 0 a free port is taken; the first line printed is the address.
"""
import argparse
import hashlib
import http.server
import os
import sys

HTML = "text/html; charset=utf-8"
FILES = {
    "/": ("cubedrive.html", HTML),
    "/index.html": ("cubedrive.html", HTML),
    "/cubedrive.html": ("cubedrive.html", HTML),
    "/cubedrive.js": ("cubedrive.js", "text/javascript; charset=utf-8"),
    "/cubedrive.wasm": ("cubedrive.wasm", "application/wasm"),
    "/cubedrive.data": ("cubedrive.data", "application/octet-stream"),
    "/music.js": ("music.js", "text/javascript; charset=utf-8"),
    "/music.data": ("music.data", "application/octet-stream"),
    "/sw.js": ("sw.js", "text/javascript; charset=utf-8"),
    "/manifest.webmanifest": ("manifest.webmanifest", "application/manifest+json"),
}
for icon in ("icon-192", "icon-512", "icon-maskable-512", "apple-touch-icon"):
    FILES["/icons/" + icon + ".png"] = ("icons/" + icon + ".png", "image/png")


def accepted_encodings(header):
    """The codings a request's Accept-Encoding takes (those not given q=0)."""
    taken = set()
    for part in (header or "").split(","):
        name, _, params = part.strip().partition(";")
        if params.strip().replace(" ", "") in ("q=0", "q=0.0", "q=0.00", "q=0.000"):
            continue
        if name.strip():
            taken.add(name.strip().lower())
    return taken


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("--quiet", action="store_true")
    parser.add_argument("folder")
    args = parser.parse_args()
    folder = os.path.abspath(args.folder)
    if not os.path.isfile(os.path.join(folder, "cubedrive.html")):
        sys.exit(f"web_serve: no cubedrive.html in {folder} (build with scripts/web.sh --build-only)")

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def do_GET(self):
            self.send(with_body=True)

        def do_HEAD(self):
            self.send(with_body=False)

        def send(self, with_body):
            path = self.path.split("?", 1)[0]
            entry = FILES.get(path)
            if entry is None:
                self.send_error(404)
                return
            name, kind = entry
            base = os.path.join(folder, name)
            taken = accepted_encodings(self.headers.get("Accept-Encoding"))
            coding = None
            for c, suffix in (("br", ".br"), ("gzip", ".gz")):
                # A stale copy (older than the file) is never sent.
                if (
                    c in taken
                    and os.path.isfile(base + suffix)
                    and os.path.getmtime(base + suffix) >= os.path.getmtime(base)
                ):
                    coding = c
                    break
            try:
                with open(base + {"br": ".br", "gzip": ".gz"}.get(coding, ""), "rb") as f:
                    body = f.read()
            except OSError:
                self.send_error(404)
                return
            tag = '"' + hashlib.sha256(body).hexdigest()[:32] + '"'
            if tag in [t.strip() for t in (self.headers.get("If-None-Match") or "").split(",")]:
                self.send_response(304)
                self.send_header("ETag", tag)
                self.send_header("Cache-Control", "no-cache")
                self.send_header("Vary", "Accept-Encoding")
                self.end_headers()
                return
            self.send_response(200)
            self.send_header("Content-Type", kind)
            if coding:
                self.send_header("Content-Encoding", coding)
            self.send_header("Vary", "Accept-Encoding")
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Cache-Control", "no-cache")
            self.send_header("ETag", tag)
            self.end_headers()
            if with_body:
                self.wfile.write(body)

        def log_message(self, fmt, *a):
            if not args.quiet:
                sys.stderr.write("web_serve: " + (fmt % a) + "\n")

    server = http.server.ThreadingHTTPServer((args.host, args.port), Handler)
    server.daemon_threads = True
    host, port = server.server_address[:2]
    print(f"http://{host}:{port}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
