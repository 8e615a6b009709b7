#!/usr/bin/env python3
"""Dependencies go one way through the folders: every quoted #include of a
program file names a header of its own folder or of a folder it may use.
Usage: layering.py SOURCE_DIR; prints each offending include, exit 1 if any."""
import os
import re
import sys

# Each folder and the folders below it that it may include from.
MAY_USE = {
    "toolkit": set(),
    "scanner": {"toolkit"},
    "display": set(),
    "drawing": {"display", "toolkit"},
    "services": {"display", "toolkit"},
    "widgets": {"drawing", "display", "toolkit"},
    "app": {"scanner", "widgets", "services", "drawing", "display", "toolkit"},
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def main(root):
    owner = {}
    for folder in MAY_USE:
        for name in os.listdir(os.path.join(root, folder)):
            if name.endswith(".h"):
                owner.setdefault(name, folder)
    bad = []
    for folder, allowed in MAY_USE.items():
        for name in sorted(os.listdir(os.path.join(root, folder))):
            if not name.endswith((".h", ".cpp")):
                continue
            text = open(os.path.join(root, folder, name), encoding="utf-8").read()
            for header in INCLUDE.findall(text):
                home = owner.get(header)
                if home is None:
                    bad.append(f"{folder}/{name}: \"{header}\" is no header of the program")
                elif home != folder and home not in allowed:
                    bad.append(f"{folder}/{name}: \"{header}\" is in {home}/, above {folder}/")
    for line in bad:
        print(line)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
