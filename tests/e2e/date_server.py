"""A local HTTP server whose Date header is the text of a file (the end-to-end
scripts change that file to move the game's clock). Writes its port to
PORTFILE once it listens.  Usage: date_server.py DATEFILE PORTFILE"""
import http.server
import os
import sys

datefile, portfile = sys.argv[1], sys.argv[2]


class Handler(http.server.BaseHTTPRequestHandler):
    def date_time_string(self, timestamp=None):
        with open(datefile) as f:
            return f.read().strip()

    def do_GET(self):
        self.send_response(200)
        self.send_header("Content-Length", "2")
        self.end_headers()
        self.wfile.write(b"ok")

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
with open(portfile + ".tmp", "w") as f:
    f.write(str(server.server_address[1]))
os.rename(portfile + ".tmp", portfile)
server.serve_forever()
