#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The site's files that a page opened from file:// can load: scripts.

  as_script.py module MODULE.wasm OUT.js   the module's bytes in base64
  as_script.py table ZONES.json OUT.js     the zone table's JSON as it is
  as_script.py run OUT.json PROGRAM ARG... PROGRAM's output, kept when its
                                           status is 0 or 1 (1: a problem
                                           found, which the output says)
"""
import base64
import subprocess
import sys


def write(path, text):
    with open(path, "w", encoding="ascii") as out:
        out.write(text)


def main(mode, *arguments):
    if mode == "module":
        with open(arguments[0], "rb") as module:
            encoded = base64.b64encode(module.read()).decode("ascii")
        write(arguments[1], "// SPDX-License-Identifier: MIT\nvar timelibModule = \"" + encoded + "\";\n")
    elif mode == "table":
        with open(arguments[0], encoding="utf-8") as table:
            text = table.read().strip()
        write(arguments[1], "// SPDX-License-Identifier: MIT\nvar timelibZoneTable = " + text + ";\n")
    elif mode == "run":
        done = subprocess.run(arguments[1:], stdout=subprocess.PIPE, check=False)
        if done.returncode not in (0, 1):
            sys.exit(f"as_script.py: {' '.join(arguments[1:])} ended with status {done.returncode}")
        with open(arguments[0], "wb") as out:
            out.write(done.stdout)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(*sys.argv[1:])
