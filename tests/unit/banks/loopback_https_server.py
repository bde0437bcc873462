"""A TLS server on 127.0.0.1 for the hosted-bank tests.

usage: loopback_https_server.py <folder> <cert.pem> <key.pem>

Serves the files of <folder> with status 200 (404 when missing) and prints
its port on the first line of its output. A few paths misbehave on purpose:
  /redirect/<scheme>/<name>  302 to <scheme>://127.0.0.1:<port>/<name>
  /truncated                 promises 1000 bytes, sends 100 and hangs up
  /stall                     reads the request and never answers
"""
import http.server
import os
import ssl
import sys
import time

folder, cert, key = sys.argv[1:4]
PROMISED_BYTES = 1000
STALL_SECONDS = 60


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def start(self, status, length, extra=()):
        self.send_response(status)
        for name, value in extra:
            self.send_header(name, value)
        self.send_header("Content-Length", str(length))
        self.end_headers()

    def do_GET(self):
        path = self.path.split("?", 1)[0]
        if path.startswith("/redirect/"):
            scheme, name = path[len("/redirect/"):].split("/", 1)
            port = self.server.server_address[1]
            self.start(302, 0, [("Location", f"{scheme}://127.0.0.1:{port}/{name}")])
        elif path == "/truncated":
            self.start(200, PROMISED_BYTES)
            self.wfile.write(b"x" * 100)
            self.close_connection = True
        elif path == "/stall":
            time.sleep(STALL_SECONDS)
        else:
            file = os.path.join(folder, os.path.basename(path))
            if not os.path.isfile(file):
                self.start(404, 0)
                return
            with open(file, "rb") as source:
                body = source.read()
            self.start(200, len(body))
            self.wfile.write(body)


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
