#!/usr/bin/env python3
"""Runs scripts/tidy over the units of tests/data/tidy twice with an empty cache: units that
clash when read as one are split apart, a definition that differs between units reaches each
unit as its own, the one finding is reported as its unit's, and the second run checks only the
unit that failed.

usage: tidy-test.py ROOT
"""

import json
import os
import pathlib
import re
import subprocess
import sys
import tempfile

# Each unit's own value of a macro the compile command defines, as test programs define their
# data folders.
FOLDERS = {"OtherSpacing.cpp": "other", "Spacing.cpp": "spacing"}


def main() -> int:
    root = pathlib.Path(sys.argv[1]).resolve()
    fixture = root / "tests" / "data" / "tidy"
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        build = pathlib.Path(folder)
        commands = []
        for source in sorted(fixture.glob("*.cpp")):
            value = FOLDERS.get(source.name, "tidy")
            commands.append({"directory": str(build), "file": str(source), "arguments": [
                "c++", "-std=c++23", f'-DFIXTURE_FOLDER="{value}"', "-c", str(source),
                "-o", f"{source.stem}.o"]})
        (build / "compile_commands.json").write_text(json.dumps(commands))
        environment = dict(os.environ, XDG_CACHE_HOME=str(build / "cache"))

        def run() -> tuple[int, str]:
            done = subprocess.run([str(root / "scripts" / "tidy"), str(build)], env=environment,
                                  capture_output=True, text=True)
            return done.returncode, done.stdout + done.stderr

        expected_runs = [
            ("cold", r"tidy: 5 files, 4 checked \(0 batches, 1 split as they did not compile as one\),"
                     r" 0 unchanged since they passed, 1 with findings"),
            ("warm", r"tidy: 5 files, 0 checked \(0 batches, 0 split as they did not compile as one\),"
                     r" 4 unchanged since they passed, 1 with findings"),
        ]
        for name, summary in expected_runs:
            status, output = run()
            finding = re.search(r"Planted\.cpp:4:12: error: use nullptr \[modernize-use-nullptr", output)
            others = re.search(r"(Spacing|Hidden|HiddenToo)\.cpp:\d+:\d+: (error|warning)", output)
            if status != 1 or not finding or others or not re.search(summary, output):
                failures.append(f"{name} run, status {status}:\n{output}")
    for failure in failures:
        print(failure)
    print(f"tidy test: {len(failures)} failed runs")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
