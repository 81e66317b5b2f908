import http.server, sys, time
class H(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        if self.path == "/slow":
            time.sleep(3)
        if self.path.startswith("/redir"):
            target = self.path.split("=",1)[1]
            self.send_response(302); self.send_header("Location", target); self.end_headers(); return
        if self.path == "/missing":
            self.send_response(404); self.end_headers(); self.wfile.write(b"nope"); return
        body = b"x" * (5 if self.path == "/small" else 100000)
        self.send_response(200); self.send_header("Content-Length", str(len(body))); self.end_headers()
        try: self.wfile.write(body)
        except Exception: pass
    def log_message(self, *a): pass
http.server.ThreadingHTTPServer(("127.0.0.1", int(sys.argv[1])), H).serve_forever()
