"""A mail server on loopback for tests: takes every message and writes it to a folder.

    /usr/bin/python3 smtp_sink.py --dir OUT --ready PORTFILE [--user U --password P]
                                  [--refuse PREFIX] [--tls CERT KEY] [--lifetime SECONDS]

Each message becomes OUT/<n>.data, the message as the server received it, and OUT/<n>.envelope,
written last, with one line each: "from ADDRESS", "to ADDRESS" per recipient, "user NAME" and
"password TEXT" when the client logged in, "tls 1" or "tls 0". With --user the
server asks for a login and accepts only that one; recipients starting with PREFIX are refused
(550); with --tls it offers STARTTLS. The chosen port is written to PORTFILE once the server
listens. It stops by itself after --lifetime seconds (or on SIGTERM).
"""
import argparse
import logging
import warnings
import os
import signal
import socket
import ssl
import threading

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult


class Sink:
    def __init__(self, folder, refuse):
        self.folder = folder
        self.refuse = refuse
        self.count = 0
        self.lock = threading.Lock()

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if self.refuse and address.lower().startswith(self.refuse.lower()):
            return "550 5.1.1 No such user here"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        auth = getattr(session, "auth_data", None)
        with self.lock:
            self.count += 1
            n = self.count
        stem = os.path.join(self.folder, "%03d" % n)
        lines = ["from " + envelope.mail_from]
        lines += ["to " + r for r in envelope.rcpt_tos]
        if auth is not None and hasattr(auth, "login"):
            lines.append("user " + auth.login.decode("latin-1"))
            lines.append("password " + auth.password.decode("latin-1"))
        lines.append("tls " + ("1" if session.ssl is not None else "0"))
        with open(stem + ".data", "wb") as f:
            f.write(envelope.original_content)
        with open(stem + ".tmp", "w", encoding="latin-1") as f:
            f.write("\n".join(lines) + "\n")
        os.rename(stem + ".tmp", stem + ".envelope")
        return "250 Message accepted for delivery"


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def main():
    warnings.simplefilter("ignore")
    logging.disable(logging.CRITICAL)
    ap = argparse.ArgumentParser()
    ap.add_argument("--dir", required=True)
    ap.add_argument("--ready", required=True)
    ap.add_argument("--user")
    ap.add_argument("--password")
    ap.add_argument("--refuse")
    ap.add_argument("--tls", nargs=2)
    ap.add_argument("--lifetime", type=float, default=300)
    a = ap.parse_args()

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = auth_data.login == os.fsencode(a.user) and auth_data.password == os.fsencode(a.password)
        # handled=False: the server answers a refused login itself (535).
        return AuthResult(success=ok, handled=False, auth_data=auth_data if ok else None)

    params = {}
    if a.user is not None:
        params.update(authenticator=authenticator, auth_required=True, auth_require_tls=False)
    if a.tls:
        ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        ctx.load_cert_chain(a.tls[0], a.tls[1])
        params.update(tls_context=ctx)
    port = free_port()
    controller = Controller(Sink(a.dir, a.refuse), hostname="127.0.0.1", port=port, **params)
    controller.start()
    with open(a.ready + ".tmp", "w") as f:
        f.write(str(port))
    os.rename(a.ready + ".tmp", a.ready)

    done = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: done.set())
    done.wait(a.lifetime)
    controller.stop()


if __name__ == "__main__":
    main()
