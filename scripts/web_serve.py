#!/usr/bin/env python3
"""Serves the browser build (a folder with cubedrive.html, .js, .wasm, .data).

   python3 scripts/web_serve.py [--host 127.0.0.1] [--port 8080] [--quiet] FOLDER

"/" is the game page. Files are sent with their proper types (application/wasm
lets the browser compile while downloading) and are not cached, so a rebuilt
game is what the next reload gets. Only the four files of the page are served.
With --port 0 a free port is taken; the first line printed is the address.
"""
import argparse
import http.server
import os
import sys

FILES = {
    "/": ("cubedrive.html", "text/html; charset=utf-8"),
    "/index.html": ("cubedrive.html", "text/html; charset=utf-8"),
    "/cubedrive.html": ("cubedrive.html", "text/html; charset=utf-8"),
    "/cubedrive.js": ("cubedrive.js", "text/javascript; charset=utf-8"),
    "/cubedrive.wasm": ("cubedrive.wasm", "application/wasm"),
    "/cubedrive.data": ("cubedrive.data", "application/octet-stream"),
}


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
            try:
                with open(os.path.join(folder, name), "rb") as f:
                    body = f.read()
            except OSError:
                self.send_error(404)
                return
            self.send_response(200)
            self.send_header("Content-Type", kind)
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Cache-Control", "no-cache")
            self.end_headers()
            if with_body:
                self.wfile.write(body)

        def log_message(self, fmt, *a):
            if not args.quiet:
                sys.stderr.write("web_serve: " + (fmt % a) + "\n")

    server = http.server.ThreadingHTTPServer((args.host, args.port), Handler)
    host, port = server.server_address[:2]
    print(f"http://{host}:{port}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
