#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The medians of the timelib_bench pairs and the ratios of timelib to its peers.

Each operation has timelib's side, <operation>/timelib or, for the zone
value, <operation>/zone, and one or more peers: the C library,
<operation>/libc; the date library, <operation>/date; cctz,
<operation>/cctz. An operation may instead be held to another benchmark of
timelib's (to_local_posix/timelib against to_local/zone: the same rules read
from a POSIX string and from this library's grammar). A shape of zone,
shape_<shape>/timelib, is held to its floor, shape_<shape>/floor, with cctz
and date printed beside it for reference. Reads Google
Benchmark's JSON output (a file, or standard input), prints a Markdown table
with a row per comparison, the medians and timelib's ratio to the other side,
and exits with status 1 if a ratio exceeds its target or a side is missing or
failed. With --benchmark_repetitions=N --benchmark_report_aggregates_only=true
the benchmark's own medians are used; without repetitions, the median of the
runs given.

    build/bench/bench/timelib_bench --benchmark_repetitions=10 \\
        --benchmark_enable_random_interleaving=true \\
        --benchmark_report_aggregates_only=true --benchmark_format=json \\
        | python3 bench/ratios.py

Random interleaving runs the repetitions of all benchmarks in a shuffled
order, so that a spell of load on a shared machine falls on both sides of a
pair alike instead of on whichever ran during it.
"""

import argparse
import json
import statistics
import sys



def kept(ratio, earlier_target):
    """The target of an operation that must keep the ratio it had before the
    zone value came (docs/performance.md, measured on commit d70657f): that
    ratio and a tenth for the spread of a shared machine, and never more than
    its earlier target."""
    return {"libc": round(min(ratio * 1.1, earlier_target), 3)}


# The largest ratio timelib/other allowed, per operation, in the order the
# table prints them. The other side is a peer's side of the same operation
# ("libc", "date", "cctz") or, with a "/", another benchmark. An operation
# not listed must stay within 0.5 of the C library.
DEFAULT_TARGETS = {"libc": 0.5}
TARGETS = {
    "gmtime": kept(0.351, 0.5),
    "localtime_builtin": {"libc": 0.25},
    "localtime_german": {"libc": 0.25},
    "local_tm_to_time": {"libc": 0.18},
    "asctime": kept(0.038, 0.1),
    "tzset": kept(0.056, 0.5),
    "to_local": {"libc": 0.2, "date": 0.35},
    "to_sys": {"libc": 0.15, "date": 0.4},
    "to_local_posix": {"to_local/zone": 1.2},
    "to_local_tzif": {"libc": 0.08, "date": 0.15, "cctz": 0.15},
    "to_sys_tzif": {"libc": 0.08, "date": 0.2, "cctz": 0.2},
    "load_zone": {"date": 0.8},
    "cached_zone": {"cctz": 0.5},
    # Over 2^20 random inputs (bench/shape_bench.cpp), past every cache.
    "to_local_random": {"libc": 0.2, "date": 0.1},
    "to_sys_random": {"libc": 0.15, "date": 0.1},
    "to_local_tzif_random": {"libc": 0.08, "date": 0.1, "cctz": 0.06},
    "to_sys_tzif_random": {"libc": 0.08, "date": 0.1, "cctz": 0.06},
    "format": {"libc": 0.5},
    "format_string": {"date": 0.333},
    "parse_rfc3339": {"libc": 0.5},
}

# Each shape of zone, shape_<shape>/timelib, against the floor measured in
# the same run: a bare binary search over the zone's changes and one add.
SHAPE_TARGETS = {"floor": 2.0}
SHAPE_REFERENCES = ("cctz", "date")

OURS = ("timelib", "zone")

# Sides timed for reference only, printed beside an operation's comparisons
# with timelib's ratio to them and no target: what no implementation of the
# operation can do without.
REFERENCES = {
    "load_zone": ("system_calls",),
}

# Google Benchmark's time units, in nanoseconds.
NANOSECONDS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def read_medians(report, time_field):
    """Median time in ns per benchmark name, and the names that failed."""
    aggregated = {}
    runs = {}
    failed = set()
    for entry in report.get("benchmarks", []):
        name = entry.get("run_name", entry["name"])
        if entry.get("error_occurred"):
            failed.add(name)
            continue
        nanoseconds = entry[time_field] * NANOSECONDS[entry.get("time_unit", "ns")]
        if entry.get("run_type") == "aggregate":
            if entry.get("aggregate_name") == "median":
                aggregated[name] = nanoseconds
        else:
            runs.setdefault(name, []).append(nanoseconds)
    medians = {name: statistics.median(times) for name, times in runs.items()}
    medians.update(aggregated)  # the benchmark's own median wins
    return medians, failed


def targets_of(operation):
    if operation.startswith("shape_"):
        return SHAPE_TARGETS
    return TARGETS.get(operation, DEFAULT_TARGETS)


def references_of(operation):
    if operation.startswith("shape_"):
        return SHAPE_REFERENCES
    return REFERENCES.get(operation, ())


def operations_in_order(report):
    """The operations of TARGETS in its order, then any others as they come:
    with random interleaving the report lists them in any order."""
    seen = []
    for entry in report.get("benchmarks", []):
        operation = entry.get("run_name", entry["name"]).split("/")[0]
        if operation not in seen:
            seen.append(operation)
    return [name for name in TARGETS if name in seen] + [name for name in seen if name not in TARGETS]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("report", nargs="?", help="JSON file (default: standard input)")
    parser.add_argument("--time", choices=("cpu", "real"), default="cpu",
                        help="which time to compare (default: cpu, steadier on a shared machine)")
    args = parser.parse_args()

    if args.report:
        with open(args.report, encoding="utf-8") as source:
            report = json.load(source)
    else:
        report = json.load(sys.stdin)

    medians, failed = read_medians(report, args.time + "_time")
    context = report.get("context", {})
    print(f"{context.get('date', '?')}, {context.get('num_cpus', '?')} CPUs at "
          f"{context.get('mhz_per_cpu', '?')} MHz, load average {context.get('load_avg', '?')}, "
          f"{args.time} time")
    print()
    print("| operation | timelib (ns) | against | theirs (ns) | timelib/theirs | target | met |")
    print("|---|---:|---|---:|---:|---:|---|")

    def cell(name):
        return f"{medians[name]:.1f}" if name in medians else ""

    all_met = True
    for operation in operations_in_order(report):
        ours = next((f"{operation}/{side}" for side in OURS
                     if f"{operation}/{side}" in medians or f"{operation}/{side}" in failed), None)
        for other, target in targets_of(operation).items():
            theirs = other if "/" in other else f"{operation}/{other}"
            row = [operation, cell(ours) if ours else "", other, cell(theirs)]
            if ours is None or ours in failed or theirs in failed or ours not in medians or theirs not in medians:
                row += ["", str(target), "no: a side is missing or failed"]
                all_met = False
            else:
                ratio = medians[ours] / medians[theirs]
                met = ratio <= target
                row += [f"{ratio:.3f}", str(target), "yes" if met else "NO"]
                all_met = all_met and met
            print("| " + " | ".join(row) + " |")
        for side in references_of(operation):
            theirs = f"{operation}/{side}"
            if theirs not in medians:
                continue  # a peer that can't read the zone (right/ files)
            ratio = f"{medians[ours] / medians[theirs]:.3f}" if ours in medians and theirs in medians else ""
            print(f"| {operation} | {cell(ours) if ours else ''} | {side} (reference) | {cell(theirs)} | {ratio} | | |")

    if not medians and not failed:
        print("no benchmarks in the report", file=sys.stderr)
        return 1
    return 0 if all_met else 1


if __name__ == "__main__":
    sys.exit(main())
