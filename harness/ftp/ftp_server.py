#!/usr/bin/python3
"""An engraver's FTP server for the tests: anonymous, writable, on port 21.

    ftp_server.py <folder> [--max-seconds N]

Serves <folder>/root to anonymous users on port 21 of a loopback address of
its own (127.a.b.c, picked at random until one is free, so that test runs
side by side never share a server) and writes that address to
<folder>/address once it listens. It also holds a second loopback address
bound on port 21 without listening, written to <folder>/spare: a host there
refuses every connection, and no other server can take it meanwhile.

How it answers is read from <folder>/mode before each session and command:
    (empty or missing)  a plain server; RETR of a missing file answers 550
    busy                every session is refused with 421 "too many connections"
    refuse-stor         STOR answers 550 and stores nothing
    probe-busy          RETR answers 450 (file busy) instead of sending
    probe-drop          RETR closes the connection without an answer
Every session and command is appended to <folder>/log, one line each.

It stops on SIGTERM, when its parent ends, or after --max-seconds.
"""
import argparse
import errno
import logging
import os
import random
import socket
import sys
import threading
import time
import warnings

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

FTP_PORT = 21  # the port the engravers' servers listen on
ADDRESS_TRIES = 200


class State:
    folder = ""


def mode():
    try:
        with open(os.path.join(State.folder, "mode")) as f:
            return f.read().strip()
    except OSError:
        return ""


def log(line):
    with open(os.path.join(State.folder, "log"), "a") as f:
        f.write(line + "\n")


class EngraverHandler(FTPHandler):
    banner = "engraver test server ready."

    def handle(self):
        if mode() == "busy":
            log("SESSION refused")
            self.respond("421 Too many connections. Service temporarily unavailable.")
            self.close_when_done()
            return
        log("SESSION")
        super().handle()

    def pre_process_command(self, line, cmd, arg):
        log(line if cmd != "PASS" else "PASS ******")
        current = mode()
        if cmd == "RETR" and current == "probe-busy":
            self.respond("450 File busy, try later.")
            return
        if cmd == "RETR" and current == "probe-drop":
            self.close()
            return
        if cmd == "STOR" and current == "refuse-stor":
            self.respond("550 Storage refused.")
            return
        super().pre_process_command(line, cmd, arg)


def random_loopback():
    return "127.%d.%d.%d" % (random.randint(1, 254), random.randint(0, 255), random.randint(1, 254))


def bind_free(listen):
    """A socket bound to port 21 of a loopback address nobody else holds."""
    for _ in range(ADDRESS_TRIES):
        address = random_loopback()
        sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        try:
            sock.bind((address, FTP_PORT))
        except OSError as e:
            sock.close()
            if e.errno in (errno.EADDRINUSE, errno.EADDRNOTAVAIL):
                continue
            raise
        if listen:
            sock.listen(16)
        return address, sock
    raise SystemExit("ftp_server: no free loopback address for port 21")


def watch_parent(parent, deadline):
    while os.getppid() == parent and time.time() < deadline:
        time.sleep(0.5)
    os._exit(0)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    parser.add_argument("--max-seconds", type=float, default=1800)
    args = parser.parse_args()
    State.folder = os.path.abspath(args.folder)
    root = os.path.join(State.folder, "root")
    os.makedirs(root, exist_ok=True)

    logging.basicConfig(level=logging.ERROR)
    warnings.simplefilter("ignore")  # anonymous users may write: that is the point
    authorizer = DummyAuthorizer()
    authorizer.add_anonymous(root, perm="elradfmwMT")
    EngraverHandler.authorizer = authorizer

    address, listener = bind_free(listen=True)
    spare, _held = bind_free(listen=False)
    server = FTPServer(listener, EngraverHandler)
    threading.Thread(target=watch_parent, args=(os.getppid(), time.time() + args.max_seconds),
                     daemon=True).start()
    for name, value in (("spare", spare), ("address", address)):
        with open(os.path.join(State.folder, name + ".tmp"), "w") as f:
            f.write(value + "\n")
        os.replace(os.path.join(State.folder, name + ".tmp"), os.path.join(State.folder, name))
    server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    sys.exit(main())
