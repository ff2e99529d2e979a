#!/usr/bin/env python3
"""A scripted stand-in for the package server, on loopback.

Usage: package_server.py ROUTES_JSON LOG_FILE

ROUTES_JSON is a list of {"method", "prefix", "status", "body", "silent", "padding", "length",
"drip_ms", "endless_headers", "chunked", "location"}: the first route whose method matches and whose prefix starts the
raw request path answers with that status and body; a silent route never answers; a route with
"endless_headers" sends its status line and then header lines without end. When the client
closes the connection before the answer's end (a silent route, a body or header lines it
stops reading), "CLOSED METHOD raw-path" is appended to LOG_FILE. "padding" blanks follow the
body (-1: blanks without end); "length" is the Content-Length announced in place of the true one
(-1: none, the end of the connection ends the body); "drip_ms" sends the body one byte at a time
with that pause between bytes; "chunked" sends the body in chunks of 5 bytes; "location" is
sent as the Location header. Unmatched requests get 404. Every request is appended to LOG_FILE
as "METHOD raw-path" before it is answered. The chosen port is printed as "PORT <n>".
"""
import itertools
import json
import select
import socket
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

routes = json.loads(sys.argv[1])
log_path = sys.argv[2]
log_lock = threading.Lock()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self):
        with log_lock, open(log_path, "a", encoding="utf-8") as log:
            log.write(f"{self.command} {self.path}\n")
        length = int(self.headers.get("Content-Length") or 0)
        if length:
            self.rfile.read(length)
        for route in routes:
            if route["method"] == self.command and self.path.startswith(route["prefix"]):
                if route.get("silent"):
                    self.wait_for_close()
                    return
                if route.get("endless_headers"):
                    self.endless_headers()
                    return
                self.reply(route.get("status", 200), route.get("body", ""), route)
                return
        self.reply(404, '{"error":"not found"}', {})

    def reply(self, status, body, route):
        data = body.encode("utf-8")
        padding = int(route.get("padding", 0))
        length = route.get("length")
        if length is not None:
            length = int(length)
        else:
            length = len(data) + padding if padding >= 0 else -1
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        if route.get("location"):
            self.send_header("Location", route["location"])
        if route.get("chunked"):
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            for i in range(0, len(data), 5):
                part = data[i : i + 5]
                self.wfile.write(b"%x;part\r\n%s\r\n" % (len(part), part))
            self.wfile.write(b"0\r\nX-Trailer: 1\r\n\r\n")
            return
        if length >= 0:
            self.send_header("Content-Length", str(length))
        else:
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        drip = route.get("drip_ms", 0) / 1000.0
        try:
            self.send_body(data, padding, drip)
        except OSError:
            self.closed()  # the client gave up

    def endless_headers(self):
        line = b"X-Pad: " + b"a" * 1000 + b"\r\n"
        try:
            self.wfile.write(b"HTTP/1.1 200 OK\r\n")
            while True:
                self.wfile.write(line * 16)
                self.wfile.flush()
                time.sleep(0.001)
        except OSError:
            self.closed()

    def wait_for_close(self):
        """Answers nothing; returns once the client has closed the connection."""
        sock = self.connection
        while True:
            readable, _, _ = select.select([sock], [], [], 0.05)
            if readable:
                try:
                    if not sock.recv(1, socket.MSG_PEEK):
                        break
                except OSError:
                    break
                sock.recv(1)  # a stray byte after the request
        self.closed()

    def closed(self):
        self.close_connection = True
        with log_lock, open(log_path, "a", encoding="utf-8") as log:
            log.write(f"CLOSED {self.command} {self.path}\n")

    def send_body(self, data, padding, drip):
        if drip:
            blanks = itertools.count() if padding < 0 else range(padding)
            for byte in itertools.chain(data, (0x20 for _ in blanks)):
                self.wfile.write(bytes([byte]))
                self.wfile.flush()
                time.sleep(drip)
            return
        self.wfile.write(data)
        chunk = b" " * 65536
        while padding != 0:
            part = chunk if padding < 0 else chunk[: min(padding, len(chunk))]
            self.wfile.write(part)
            if padding > 0:
                padding -= len(part)

    do_GET = answer
    do_PUT = answer


server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
print(f"PORT {server.server_address[1]}", flush=True)
server.serve_forever()
