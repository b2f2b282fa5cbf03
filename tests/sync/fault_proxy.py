#!/usr/bin/env python3
"""An HTTP proxy on 127.0.0.1 that relays every request to one server and spoils one of them.

  fault_proxy.py UPSTREAM_URL MODE N STATE_DIR

Every path is relayed unchanged to the scheme, host and port of UPSTREAM_URL (its path is not
used), except that request number N (counting from 1, over all connections) gets MODE:

  412, 500     answered with that status and an empty body, the server never sees it
  hang         read and never answered; the connection stays open until the client drops it
  close        read, then the connection is closed without an answer
  hang-after   relayed to the server, its answer withheld as with hang
  close-after  relayed to the server, then the connection closed without the answer
  count        (N is not used) nothing spoiled

The "-after" modes are the interesting crash point: the server has made the change, the client
never learns it did.

In STATE_DIR: `port` (written once the proxy listens), `count` (the number of requests seen so
far, replaced whole before each request is relayed, so a poll of it sees request N arrive while
the proxy still holds it), `requests` (one line per request: its number, method and path) and
`fault` ("MODE N", N absolute), read as each request arrives: replacing it gives a running proxy
another fault, and its URL stays the one a client has stored.
"""
import http.client
import http.server
import os
import sys
import threading
import urllib.parse

HOP_BY_HOP = {
    "connection", "keep-alive", "proxy-authenticate", "proxy-authorization", "te", "trailer",
    "trailers", "transfer-encoding", "upgrade", "expect", "content-length", "host",
}
MODES = {"412", "500", "hang", "close", "hang-after", "close-after", "count"}


def replace_file(path, text):
    temporary = path + ".new"
    with open(temporary, "w") as out:
        out.write(text)
    os.replace(temporary, path)


class Proxy(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, upstream, state_dir):
        super().__init__(("127.0.0.1", 0), Relay)
        self.upstream = upstream
        self.state_dir = state_dir
        self.seen = 0
        self.lock = threading.Lock()

    def arrive(self, method, path):
        """Numbers a request and records it before anything is relayed; returns what to do."""
        with self.lock:
            self.seen += 1
            replace_file(os.path.join(self.state_dir, "count"), "%d\n" % self.seen)
            with open(os.path.join(self.state_dir, "requests"), "a") as log:
                log.write("%d %s %s\n" % (self.seen, method, path))
            with open(os.path.join(self.state_dir, "fault")) as fault:
                mode, target = fault.read().split()
            return mode if int(target) == self.seen and mode != "count" else "relay"


class Relay(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, format, *args):
        pass

    def __getattr__(self, name):
        # Every method (PROPFIND, REPORT, MKCALENDAR ...) is relayed alike.
        if name.startswith("do_"):
            return self.relay
        raise AttributeError(name)

    def read_body(self):
        if "chunked" in self.headers.get("Transfer-Encoding", "").lower():
            body = b""
            while True:
                size = int(self.rfile.readline().split(b";")[0].strip(), 16)
                if size == 0:
                    while self.rfile.readline() not in (b"\r\n", b"\n", b""):
                        pass
                    return body
                body += self.rfile.read(size)
                self.rfile.readline()
        return self.rfile.read(int(self.headers.get("Content-Length") or 0))

    def relay(self):
        mode = self.server.arrive(self.command, self.path)
        body = self.read_body()
        if mode in ("412", "500"):
            self.send_response(int(mode))
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if mode == "hang":
            return self.hang()
        if mode == "close":
            return self.drop()
        answer = self.forward(body)
        if mode == "hang-after":
            return self.hang()
        if mode == "close-after":
            return self.drop()
        self.answer(*answer)

    def forward(self, body):
        upstream = self.server.upstream
        connection = http.client.HTTPConnection(upstream.hostname, upstream.port, timeout=300)
        headers = {k: v for k, v in self.headers.items() if k.lower() not in HOP_BY_HOP}
        headers["Host"] = upstream.netloc
        if body or self.command not in ("GET", "HEAD", "DELETE", "OPTIONS"):
            headers["Content-Length"] = str(len(body))
        try:
            connection.request(self.command, self.path, body=body, headers=headers)
            response = connection.getresponse()
            return response.status, response.reason, response.getheaders(), response.read()
        except OSError as error:
            message = ("proxy: the server did not answer: %s\n" % error).encode()
            return 502, "Bad Gateway", [("Content-Type", "text/plain")], message
        finally:
            connection.close()

    def answer(self, status, reason, headers, body):
        self.send_response_only(status, reason)
        length = None
        for name, value in headers:
            if name.lower() == "content-length":
                length = value
            elif name.lower() not in HOP_BY_HOP:
                self.send_header(name, value)
        # A HEAD answer keeps the server's length of the body it did not send.
        if self.command != "HEAD" or length is None:
            length = str(len(body))
        self.send_header("Content-Length", length)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def hang(self):
        self.close_connection = True
        self.wfile.flush()
        try:
            while self.connection.recv(65536):
                pass
        except OSError:
            pass

    def drop(self):
        self.close_connection = True
        self.wfile.flush()
        try:
            self.connection.shutdown(2)
        except OSError:
            pass


def main():
    if len(sys.argv) != 5 or sys.argv[2] not in MODES:
        sys.exit(__doc__)
    upstream = urllib.parse.urlsplit(sys.argv[1])
    if upstream.scheme != "http" or not upstream.port:
        sys.exit("fault_proxy.py: the server's URL must be http://HOST:PORT/...")
    target = int(sys.argv[3]) if sys.argv[2] != "count" else 0
    state_dir = sys.argv[4]
    proxy = Proxy(upstream, state_dir)
    replace_file(os.path.join(state_dir, "fault"), "%s %d\n" % (sys.argv[2], target))
    replace_file(os.path.join(state_dir, "count"), "0\n")
    open(os.path.join(state_dir, "requests"), "w").close()
    replace_file(os.path.join(state_dir, "port"), "%d\n" % proxy.server_address[1])
    proxy.serve_forever()


if __name__ == "__main__":
    main()
