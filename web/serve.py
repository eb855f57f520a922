#!/usr/bin/python3
"""Serves the phone build's folder: the right MIME types (application/wasm for streaming
compilation), gzip where the browser takes it, and no caching, so a rebuilt game is what loads.

    web/serve.py DIR [--port 8080] [--host 0.0.0.0]
"""
import argparse
import functools
import gzip
import http.server
import os
import socketserver

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".json": "application/json",
    ".png": "image/png",
    ".txt": "text/plain; charset=utf-8",
}
COMPRESS = {".html", ".js", ".wasm", ".data", ".json", ".txt"}


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}
    cache = {}

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        self.send_header("Cross-Origin-Resource-Policy", "same-origin")
        super().end_headers()

    def do_GET(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        ext = os.path.splitext(path)[1]
        if not os.path.isfile(path) or ext not in COMPRESS or "gzip" not in self.headers.get("Accept-Encoding", ""):
            return super().do_GET()
        stamp = os.stat(path).st_mtime_ns
        hit = self.cache.get(path)
        if not hit or hit[0] != stamp:
            with open(path, "rb") as f:
                hit = (stamp, gzip.compress(f.read(), 6))
            self.cache[path] = hit
        body = hit[1]
        self.send_response(200)
        self.send_header("Content-Type", TYPES.get(ext, "application/octet-stream"))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, fmt, *args):
        if os.environ.get("QB_SERVE_LOG"):
            super().log_message(fmt, *args)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("dir")
    ap.add_argument("--port", type=int, default=8080)
    ap.add_argument("--host", default="0.0.0.0")
    args = ap.parse_args()
    handler = functools.partial(Handler, directory=args.dir)
    with Server((args.host, args.port), handler) as httpd:
        print(f"Serving {args.dir} on http://{args.host}:{httpd.server_address[1]}/", flush=True)
        httpd.serve_forever()


if __name__ == "__main__":
    main()
