#!/usr/bin/env python3
"""Lists the longest function bodies in the program's sources.

A function is taken to start at a line at column 0 that opens a brace after a
parameter list, and to end at the next closing brace at column 0; lambdas and
local blocks count towards the function around them.  Good enough for this
tree's layout; definitions inside class bodies are short and are not counted.

usage: tools/longest_functions.py [N] [folders...]
"""
import os
import re
import sys

FOLDERS = ["platform", "toolkit", "model", "files", "radio", "editing", "print", "help",
           "app", "cli", "tools"]
START = re.compile(r"^[A-Za-z_].*\)\s*(const\s*)?(override\s*)?(noexcept\s*)?(->\s*[\w:<>]+\s*)?\{\s*(//.*)?$")
CTOR = re.compile(r"^\s*:\s")   # a constructor's initialiser list before the brace


def functions(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        lines = f.read().split("\n")
    i = 0
    while i < len(lines):
        line = lines[i]
        head = None
        if START.match(line) and not line.startswith(("namespace", "struct", "class", "enum", "extern")):
            head = line
        elif line and not line[0].isspace() and "(" in line and not line.rstrip().endswith(";"):
            # a signature over several lines, or an initialiser list, ending in "{"
            j = i
            while j + 1 < len(lines) and j - i < 6 and not lines[j].rstrip().endswith("{") \
                    and not lines[j].rstrip().endswith(";"):
                j += 1
            if j != i and lines[j].rstrip().endswith("{") and lines[j].startswith((" ", ":")):
                head = line
                i = j
        if head is None:
            i += 1
            continue
        start = i
        k = i + 1
        while k < len(lines) and not lines[k].startswith("}"):
            k += 1
        name = re.sub(r"\s*\(.*", "", head).split()[-1] if "(" in head else head
        yield (k - start + 1, name, path, start + 1)
        i = k + 1


def main():
    n = 10
    args = sys.argv[1:]
    if args and args[0].isdigit():
        n = int(args.pop(0))
    folders = args or FOLDERS
    found = []
    for folder in folders:
        for root, _, files in os.walk(folder):
            for name in files:
                if name.endswith((".cpp", ".h")):
                    found.extend(functions(os.path.join(root, name)))
    found.sort(key=lambda f: -f[0])
    for length, name, path, line in found[:n]:
        print(f"{length:5d}  {name}  {path}:{line}")


if __name__ == "__main__":
    main()
