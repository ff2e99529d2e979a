#!/usr/bin/env python3
"""A scripted stand-in for the package server, on loopback.

Usage: package_server.py ROUTES_JSON LOG_FILE

ROUTES_JSON is a list of {"method", "prefix", "status", "body", "silent"}: the first route whose
method matches and whose prefix starts the raw request path answers with that status and body;
a silent route never answers. Unmatched requests get 404. Every request is appended to LOG_FILE
as "METHOD raw-path" before it is answered. The chosen port is printed as "PORT <n>".
"""
import json
import sys
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

routes = json.loads(sys.argv[1])
log_path = sys.argv[2]
log_lock = threading.Lock()
never = threading.Event()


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
                    never.wait()
                    return
                self.reply(route.get("status", 200), route.get("body", ""))
                return
        self.reply(404, '{"error":"not found"}')

    def reply(self, status, body):
        data = body.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    do_GET = answer
    do_PUT = answer


server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
print(f"PORT {server.server_address[1]}", flush=True)
server.serve_forever()
