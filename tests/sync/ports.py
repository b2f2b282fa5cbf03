#!/usr/bin/env python3
"""Loopback ports for the sync tests.

  ports.py free           prints a port of 127.0.0.1 that nothing listens on just now
  ports.py held PID PORT  true when process PID holds the listening socket of 127.0.0.1:PORT

A free port can be taken by someone else before our server binds it; `held` tells our server's
answer from another program's on the same port, where an HTTP probe alone cannot.
"""
import os
import socket
import sys


def free():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        print(s.getsockname()[1])


def listening_inodes(port):
    want = "0100007F:%04X" % port
    inodes = set()
    with open("/proc/net/tcp") as table:
        next(table)
        for line in table:
            fields = line.split()
            if fields[1] == want and fields[3] == "0A":
                inodes.add(fields[9])
    return inodes


def held(pid, port):
    inodes = listening_inodes(port)
    if not inodes:
        return False
    fd_dir = "/proc/%d/fd" % pid
    try:
        fds = os.listdir(fd_dir)
    except OSError:
        return False
    for fd in fds:
        try:
            target = os.readlink(os.path.join(fd_dir, fd))
        except OSError:
            continue
        if target.startswith("socket:[") and target[8:-1] in inodes:
            return True
    return False


if __name__ == "__main__":
    if sys.argv[1:] == ["free"]:
        free()
    elif len(sys.argv) == 4 and sys.argv[1] == "held":
        sys.exit(0 if held(int(sys.argv[2]), int(sys.argv[3])) else 1)
    else:
        sys.exit(__doc__)
