#!/usr/bin/env python3
"""Gives every member of the outer ar archive of each .deb named the mode
100644, as dpkg-deb does.  CPack takes each member's mode from the file it
wrote on disk, and so from the builder's umask.

    deb-member-modes.py PACKAGE.deb...
"""
import sys

MODE = b"100644  "  # the ar header's mode field: octal, padded to 8

for path in sys.argv[1:]:
    if not path.endswith(".deb"):
        continue
    with open(path, "r+b") as deb:
        data = bytearray(deb.read())
        if not data.startswith(b"!<arch>\n"):
            sys.exit(f"{path}: not an ar archive")
        at = 8
        while at + 60 <= len(data):
            data[at + 40:at + 48] = MODE
            size = int(data[at + 48:at + 58])
            at += 60 + size + (size & 1)
        deb.seek(0)
        deb.write(data)
