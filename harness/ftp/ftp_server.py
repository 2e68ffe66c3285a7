#!/usr/bin/python3
"""An engraver's FTP server for the tests: anonymous, writable, on port 21.

    ftp_server.py <folder> [--server pyftpdlib|vsftpd] [--max-seconds N]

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
    stor-full           STOR answers 452 (no room) and stores nothing
    probe-busy          RETR answers 450 (file busy) instead of sending
    probe-drop          RETR closes the connection without an answer
Every session and command is appended to <folder>/log, one line each.

The server is pyftpdlib's (the default) or vsftpd, as the distribution ships
it with its defaults but for anonymous uploads. vsftpd runs without root
from a private configuration, on a free high port of the same address, and
a relay on port 21 passes each session's commands on to it: the relay logs
them and answers for the modes above, and vsftpd gives every other answer.
As other real servers may, vsftpd stores an anonymous upload readable
by its owner alone, and then answers 550 for it and refuses to store over it.

It stops on SIGTERM, when its parent ends, or after --max-seconds.
"""
import argparse
import errno
import logging
import os
import random
import signal
import socket
import subprocess
import sys
import threading
import time
import warnings

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

FTP_PORT = 21  # the port the engravers' servers listen on
ADDRESS_TRIES = 200
RELAY_CHUNK_BYTES = 65536
VSFTPD_START_SECONDS = 10  # from its start until it takes connections
VSFTPD = "/usr/sbin/vsftpd"

# Modes the relay answers for vsftpd; the other commands go on to the server.
BUSY_REPLY = b"421 Too many connections. Service temporarily unavailable.\r\n"
PROBE_BUSY_REPLY = b"450 File busy, try later.\r\n"
STORE_REFUSED_REPLY = b"550 Storage refused.\r\n"
STORE_FULL_REPLY = b"452 Insufficient storage space.\r\n"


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
        if cmd == "STOR" and current == "stor-full":
            self.respond("452 Insufficient storage space.")
            return
        super().pre_process_command(line, cmd, arg)


# Only what the engravers' servers need differs from vsftpd's defaults:
# anonymous logins that may upload into the served folder. The rest makes it
# run as the user who starts it, in the foreground, on one address and port.
VSFTPD_CONFIG = """\
listen=YES
listen_address={address}
listen_port={port}
background=NO
run_as_launching_user=YES
anonymous_enable=YES
no_anon_password=YES
anon_root={root}
anon_upload_enable=YES
write_enable=YES
local_enable=NO
connect_from_port_20=NO
seccomp_sandbox=NO
isolate=NO
isolate_network=NO
xferlog_enable=NO
"""


def command_of(line):
    return line.split(b" ", 1)[0].upper()


class Relay:
    """One session from a client on port 21 to vsftpd."""

    def __init__(self, client, backend_address):
        self.client = client
        self.backend_address = backend_address
        self.server = None
        self.send_lock = threading.Lock()

    def to_client(self, data):
        with self.send_lock:
            self.client.sendall(data)

    def close(self):
        for sock in (self.client, self.server):
            if sock is not None:
                try:
                    sock.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass
                sock.close()

    def run(self):
        try:
            if mode() == "busy":
                log("SESSION refused")
                self.to_client(BUSY_REPLY)
                return
            log("SESSION")
            self.server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            # From the client's own address, so that vsftpd takes the data
            # connections the client offers with PORT as the client's.
            try:
                self.server.bind((self.client.getpeername()[0], 0))
            except OSError:
                pass
            self.server.connect(self.backend_address)
            threading.Thread(target=self.replies, daemon=True).start()
            self.commands()
        except OSError:
            pass
        finally:
            self.close()

    def replies(self):
        try:
            while True:
                data = self.server.recv(RELAY_CHUNK_BYTES)
                if not data:
                    break
                self.to_client(data)
        except OSError:
            pass
        finally:
            self.close()

    def commands(self):
        pending = b""
        while True:
            data = self.client.recv(RELAY_CHUNK_BYTES)
            if not data:
                return
            pending += data
            while b"\n" in pending:
                line, pending = pending.split(b"\n", 1)
                if not self.command(line.rstrip(b"\r")):
                    return

    def command(self, line):
        """Passes one command on or answers it; false to end the session."""
        cmd = command_of(line)
        log(line.decode("latin-1") if cmd != b"PASS" else "PASS ******")
        current = mode()
        if cmd == b"RETR" and current == "probe-busy":
            self.to_client(PROBE_BUSY_REPLY)
            return True
        if cmd == b"RETR" and current == "probe-drop":
            return False
        if cmd == b"STOR" and current == "refuse-stor":
            self.to_client(STORE_REFUSED_REPLY)
            return True
        if cmd == b"STOR" and current == "stor-full":
            self.to_client(STORE_FULL_REPLY)
            return True
        self.server.sendall(line + b"\r\n")
        return True


def free_port(address):
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as sock:
        sock.bind((address, 0))
        return sock.getsockname()[1]


def start_vsftpd(address, root):
    """vsftpd on a free high port of `address`; its process and port."""
    if not os.access(VSFTPD, os.X_OK):
        raise SystemExit("ftp_server: %s is not installed (scripts/setup installs it)" % VSFTPD)
    port = free_port(address)
    config = os.path.join(State.folder, "vsftpd.conf")
    with open(config, "w") as f:
        f.write(VSFTPD_CONFIG.format(address=address, port=port, root=root))
    server = subprocess.Popen([VSFTPD, config], stdin=subprocess.DEVNULL)
    deadline = time.time() + VSFTPD_START_SECONDS
    while time.time() < deadline:
        if server.poll() is not None:
            raise SystemExit("ftp_server: vsftpd ended at its start (%d)" % server.returncode)
        try:
            with socket.create_connection((address, port), timeout=1) as probe:
                probe.recv(RELAY_CHUNK_BYTES)  # its greeting
            return server, port
        except OSError:
            time.sleep(0.1)
    server.kill()
    raise SystemExit("ftp_server: vsftpd did not take connections")


def serve_relay(listener, backend_address):
    while True:
        client, _ = listener.accept()
        threading.Thread(target=Relay(client, backend_address).run, daemon=True).start()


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


def watch_parent(parent, deadline, child):
    while os.getppid() == parent and time.time() < deadline:
        time.sleep(0.5)
    if child is not None:
        child.kill()
    os._exit(0)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    parser.add_argument("--server", choices=("pyftpdlib", "vsftpd"), default="pyftpdlib")
    parser.add_argument("--max-seconds", type=float, default=1800)
    args = parser.parse_args()
    State.folder = os.path.abspath(args.folder)
    root = os.path.join(State.folder, "root")
    os.makedirs(root, exist_ok=True)

    address, listener = bind_free(listen=True)
    spare, _held = bind_free(listen=False)
    vsftpd = None
    if args.server == "vsftpd":
        vsftpd, port = start_vsftpd(address, root)
        signal.signal(signal.SIGTERM, lambda *_: (vsftpd.kill(), os._exit(0)))
    else:
        logging.basicConfig(level=logging.ERROR)
        warnings.simplefilter("ignore")  # anonymous users may write: that is the point
        authorizer = DummyAuthorizer()
        authorizer.add_anonymous(root, perm="elradfmwMT")
        EngraverHandler.authorizer = authorizer
        server = FTPServer(listener, EngraverHandler)
    threading.Thread(target=watch_parent, args=(os.getppid(), time.time() + args.max_seconds, vsftpd),
                     daemon=True).start()
    for name, value in (("spare", spare), ("address", address)):
        with open(os.path.join(State.folder, name + ".tmp"), "w") as f:
            f.write(value + "\n")
        os.replace(os.path.join(State.folder, name + ".tmp"), os.path.join(State.folder, name))
    if vsftpd is not None:
        serve_relay(listener, (address, port))
    else:
        server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    sys.exit(main())
