#!/usr/bin/env python3
"""Fails when a picture or a backticked path in the given Markdown files names nothing in the
tree: pictures (Markdown or <img>) relative to their file, paths from the root.

usage: doc-paths-test.py ROOT FILE...

A backticked path is the first word of a code span that has a slash and starts with one of the
root's own folders (build/ is made by the build and is not checked); a trailing slash or a
`:line` is allowed.
"""

import pathlib
import re
import sys

PICTURE = re.compile(r"!\[[^\]]*\]\(([^)\s]+)\)|<img\s[^>]*src=\"([^\"]+)\"")
CODE_SPAN = re.compile(r"`([^`\n]+)`")


def missing_in(document: pathlib.Path, root: pathlib.Path) -> list[str]:
    text = document.read_text(encoding="utf-8")
    folders = {entry.name for entry in root.iterdir() if entry.is_dir() and entry.name != "build"
               and not entry.name.startswith(".")}
    missing = []
    for match in PICTURE.finditer(text):
        target = match.group(1) or match.group(2)
        if "://" not in target and not (document.parent / target).exists():
            missing.append(f"picture {target}")
    for match in CODE_SPAN.finditer(text):
        words = match.group(1).split()
        if not words:
            continue
        path = re.sub(r":\d+$", "", words[0]).rstrip("/")
        if "/" in path and path.split("/")[0] in folders and not (root / path).exists():
            missing.append(f"path {path}")
    return missing


def main() -> int:
    root = pathlib.Path(sys.argv[1])
    failures = 0
    for name in sys.argv[2:]:
        document = root / name
        for what in missing_in(document, root):
            print(f"{name}: {what} does not exist")
            failures += 1
    print(f"doc paths: {failures} missing")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
