#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Instructions per call of named functions, from a callgrind output file.

Counts are steadier than times on a shared machine. Each function's
inclusive instruction count (itself and everything it calls) over all its
calls is divided by the number of calls:

    valgrind --tool=callgrind --callgrind-out-file=bench.callgrind \\
        build/bench/bench/timelib_bench --benchmark_min_time=0.01
    python3 bench/per_call_instructions.py bench.callgrind \\
        timelib::gmtime gmtime_r timelib::localtime localtime_r ...

A name matches a function whose name, less any argument list, is exactly it.
CALLER>CALLEE counts only the calls CALLER makes to CALLEE, to leave out
calls made elsewhere (mktime calls tzset too). Only the Ir event is read
(callgrind's default).
"""

import re
import sys

# "fn=(12) name" names id 12; a later "fn=(12)" refers back to it.
NAME_LINE = re.compile(r"^c?fn=\((\d+)\)(?: (.*))?$")


def inclusive_costs(path):
    """{(caller, callee): [calls, inclusive Ir]} over every call site."""
    names = {}
    totals = {}
    caller = None
    callee = None
    pending_calls = None
    with open(path, encoding="utf-8", errors="replace") as source:
        for line in source:
            line = line.rstrip("\n")
            if pending_calls is not None:
                # The line after "calls=" is the call's position and inclusive cost.
                cost = int(line.split()[-1])
                entry = totals.setdefault((caller, callee), [0, 0])
                entry[0] += pending_calls
                entry[1] += cost
                pending_calls = None
                continue
            match = NAME_LINE.match(line)
            if match:
                ident, name = match.groups()
                if name is not None:
                    names[ident] = name
                if line.startswith("cfn="):
                    callee = names.get(ident, ident)
                else:
                    caller = names.get(ident, ident)
                continue
            if line.startswith("calls="):
                pending_calls = int(line[len("calls="):].split()[0])
    return totals


# A trailing argument list, but not the "(anonymous namespace)" of a name.
ARGUMENTS = re.compile(r"\((?!anonymous namespace\))[^()]*\)( const)?$")


def bare_name(name):
    return ARGUMENTS.sub("", name)


def per_call(totals, wanted):
    """[calls, inclusive Ir] of the calls that `wanted` names."""
    caller, _, callee = wanted.rpartition(">")
    summed = [0, 0]
    for (from_name, to_name), (calls, ir) in totals.items():
        if bare_name(to_name) == callee and (not caller or bare_name(from_name) == caller):
            summed[0] += calls
            summed[1] += ir
    return summed


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    totals = inclusive_costs(sys.argv[1])
    print("| function | calls | instructions per call |")
    print("|---|---:|---:|")
    status = 0
    for wanted in sys.argv[2:]:
        calls, ir = per_call(totals, wanted)
        if calls == 0:
            print(f"| {wanted} | not called | |")
            status = 1
        else:
            print(f"| {wanted} | {calls} | {ir / calls:.0f} |")
    return status


if __name__ == "__main__":
    sys.exit(main())
