#!/usr/bin/env python3
"""The test `codemap_lists_every_file`: every source file of a tree has its line in CODEMAP.md.

    check_codemap.py ROOT

The files are those git tracks when ROOT is the top of a git work tree, else every file under
ROOT but build/, node_modules and hidden folders (a tree unpacked without .git). Of those, the
C++ sources and headers, scripts (.js, .cmake, CMakeLists.txt) and whatever is in scripts/ need
a line. Each one missing is printed, and the check fails.

CODEMAP.md names files under headings that give their folder (`## host/ - ...`,
`### host/files/`, `## top level`; under `## every folder`, a name in any folder), each line's
names before its dash: `beam.h/.cpp` is beam.h and beam.cpp; a name with a folder
(`tests/a_test.cpp`) lends that folder to the plain names after it on the line; `*` matches
within a name; a name ending in `/` covers its folder.
"""

import os
import re
import subprocess
import sys

DASH = re.compile(r"\s[\u2014-]\s")
NAME = re.compile(r"`([^`]+)`")


def needs_a_line(path):
    name = os.path.basename(path)
    return (name.endswith((".cpp", ".h", ".js", ".cmake")) or name == "CMakeLists.txt" or
            os.path.dirname(path) == "scripts")


def tracked_files(root):
    try:
        top = subprocess.run(["git", "-C", root, "rev-parse", "--show-toplevel"],
                             capture_output=True, text=True, check=True).stdout.strip()
        if os.path.samefile(top, root):
            listed = subprocess.run(["git", "-C", root, "ls-files", "-z"], capture_output=True,
                                    text=True, check=True).stdout
            return [path for path in listed.split("\0") if path]
    except (OSError, subprocess.CalledProcessError):
        pass
    files = []
    for folder, folders, names in os.walk(root):
        inside = os.path.relpath(folder, root)
        folders[:] = [f for f in folders if not f.startswith(".") and f != "node_modules" and
                      not (inside == "." and f == "build")]
        files += [os.path.normpath(os.path.join(inside, name)) for name in names]
    return files


def listed_names(codemap):
    """The paths and patterns CODEMAP.md gives, relative to the tree's top."""
    listed = []
    folder = ""
    for line in codemap.splitlines():
        if line.startswith("#"):
            heading = line.lstrip("#").strip()
            first = heading.split()[0].strip("`") if heading else ""
            folder = first if first.endswith("/") else ""
            if heading.startswith("every folder"):
                folder = "**/"
            continue
        if not line.startswith("- "):
            continue
        names = NAME.findall(DASH.split(line, maxsplit=1)[0])
        lent = ""
        for name in names:
            first, *others = name.split("/.")
            if "/" in first.rstrip("/"):
                lent = first[:first.rstrip("/").rindex("/") + 1]
                whole = first
            else:
                whole = lent + first
            stem = whole.rsplit(".", 1)[0]
            listed += [folder + whole] + [folder + stem + "." + extension for extension in others]
    return listed


def pattern(name):
    """A listed name as a pattern of whole paths; a folder's name covers what it holds."""
    text = re.escape(name).replace(r"\*\*/", "(?:.*/)?").replace(r"\*", "[^/]*")
    return re.compile(text + (".*" if name.endswith("/") else "") + r"\Z")


def is_listed(path, patterns):
    return any(p.match(path) for p in patterns)


def main():
    root = os.path.abspath(sys.argv[1])
    with open(os.path.join(root, "CODEMAP.md"), encoding="utf-8") as f:
        listed = [pattern(name) for name in listed_names(f.read())]
    missing = sorted(path for path in tracked_files(root)
                     if needs_a_line(path) and not is_listed(path, listed))
    for path in missing:
        print(f"CODEMAP.md has no line for {path}")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
