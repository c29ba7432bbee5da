#!/usr/bin/env python3
"""Serves a browser release site as a static host would.

    web-serve.py FOLDER [--port 8080] [--bind 127.0.0.1] [--encodings br,gzip] [--log FILE]

A file with a precompressed copy beside it (FILE.br, FILE.gz) is sent as that copy
with its Content-Encoding when the browser accepts it and the server offers it
(--encodings; "gzip" plays a host without brotli), so what is measured is what a
player downloads. --log appends a line per response: path, encoding, body bytes. The versioned game folder ("v1.2.3/") never changes and may be kept
for a year; everything else is revalidated on each visit.
"""
import argparse
import functools
import http.server
import os
import re

IMMUTABLE = re.compile(r"^/v[0-9A-Za-z][0-9A-Za-z.+-]*/")


class Handler(http.server.SimpleHTTPRequestHandler):
    encodings = ("br", "gzip")
    sent_log = None
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".webmanifest": "application/manifest+json",
                      ".data": "application/octet-stream", ".js": "text/javascript"}

    def accepted(self):
        header = self.headers.get("Accept-Encoding", "")
        return {part.split(";")[0].strip() for part in header.split(",")}

    def send_head(self):
        self.encoding = "identity"
        path = self.translate_path(self.path)
        # The folder's page, compressed like the page itself.
        if os.path.isdir(path) and self.path.split("?", 1)[0].endswith("/") and \
                os.path.isfile(os.path.join(path, "index.html")):
            path = os.path.join(path, "index.html")
        if os.path.isdir(path) or not os.path.isfile(path):
            return super().send_head()
        # The smallest copy the browser accepts; an image is often smallest as it is.
        accepted = self.accepted()
        best, size = None, os.path.getsize(path)
        for encoding, suffix in (("br", ".br"), ("gzip", ".gz")):
            if encoding in accepted and encoding in self.encodings and os.path.isfile(path + suffix) and os.path.getsize(path + suffix) < size:
                best, size = encoding, os.path.getsize(path + suffix)
        if best is None:
            return super().send_head()
        f = open(path + (".br" if best == "br" else ".gz"), "rb")
        self.encoding = best
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", best)
        self.send_header("Content-Length", str(size))
        self.send_header("Vary", "Accept-Encoding")
        self.end_headers()
        return f

    def end_headers(self):
        url_path = self.path.split("?", 1)[0]
        immutable = IMMUTABLE.match(url_path)
        self.send_header("Cache-Control", "public, max-age=31536000, immutable" if immutable else "no-cache")
        super().end_headers()

    def copyfile(self, source, outputfile):
        start = source.tell()
        super().copyfile(source, outputfile)
        if self.sent_log:
            with open(self.sent_log, "a", encoding="utf-8") as log:
                log.write(f"{self.path.split('?', 1)[0]} {self.encoding} {source.tell() - start}\n")

    def log_message(self, format, *args):
        if os.environ.get("JR_SERVE_LOG"):
            super().log_message(format, *args)


def main():
    ap = argparse.ArgumentParser(description="Serve a browser release site with its precompressed files.")
    ap.add_argument("folder")
    ap.add_argument("--port", type=int, default=8080)
    ap.add_argument("--bind", default="127.0.0.1")
    ap.add_argument("--encodings", default="br,gzip", help="the precompressed copies to send (br, gzip)")
    ap.add_argument("--log", help="a file to append a line to per response: path, encoding, bytes")
    args = ap.parse_args()
    Handler.encodings = tuple(e for e in args.encodings.split(",") if e)
    if set(Handler.encodings) - {"br", "gzip"}:
        ap.error(f"--encodings takes br and gzip, not {args.encodings!r}")
    Handler.sent_log = os.path.abspath(args.log) if args.log else None
    if not os.path.isfile(os.path.join(args.folder, "index.html")):
        ap.error(f"{args.folder}: no index.html (make the release first)")
    handler = functools.partial(Handler, directory=args.folder)
    with http.server.ThreadingHTTPServer((args.bind, args.port), handler) as server:
        server.serve_forever()


if __name__ == "__main__":
    main()
