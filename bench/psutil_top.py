#!/usr/bin/python3
"""The same ranking written the obvious way with psutil, for comparison.

Counts descriptors of every process with num_fds (psutil lists /proc/PID/fd),
then reads name and soft open-files limit for the shown rows only, like the
scanner does. Usage: psutil_top.py [N]  (default 10)
"""
import sys

import psutil


def main():
    n = int(sys.argv[1]) if len(sys.argv) > 1 else 10
    rows = []
    for p in psutil.process_iter():
        try:
            rows.append((p.num_fds(), p))
        except (psutil.NoSuchProcess, psutil.AccessDenied, psutil.ZombieProcess):
            pass  # gone, or not ours to look at
    rows.sort(key=lambda r: r[0], reverse=True)
    print("%-6s %-20s %6s %10s  %s" % ("PID", "COMMAND", "FDs", "LIMIT", "TREND"))
    for fds, p in rows[:max(n, 0)]:
        try:
            name = p.name()
            soft = p.rlimit(psutil.RLIMIT_NOFILE)[0]
        except (psutil.NoSuchProcess, psutil.AccessDenied, psutil.ZombieProcess):
            continue
        limit = soft if soft != psutil.RLIM_INFINITY else 0
        print("%-6d %-20.20s %6d %10d  " % (p.pid, name, fds, limit))


if __name__ == "__main__":
    main()
