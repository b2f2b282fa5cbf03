#!/usr/bin/env python3
"""tied.py COMMAND [ARG...]: runs COMMAND, in this process, so that it keeps our pid, and asks
the kernel to end it (SIGTERM) when the test shell that started it dies.

The test's EXIT trap ends every server by its pid; this covers the deaths no trap sees: the
shell killed with SIGKILL (a CI job's time-out, a test killing its own group) or a test that set
an EXIT trap of its own over ours.
"""
import ctypes
import os
import signal
import sys

PR_SET_PDEATHSIG = 1

if len(sys.argv) < 2:
    sys.exit(__doc__)
parent = os.getppid()
if ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM, 0, 0, 0) != 0:
    sys.exit("tied.py: prctl: %s" % os.strerror(ctypes.get_errno()))
# The shell may have died before the request reached the kernel.
if os.getppid() != parent:
    sys.exit(1)
os.execvp(sys.argv[1], sys.argv[1:])
