#!/usr/bin/env python3
"""The medians of the timelib_bench pairs and the ratio timelib/libc of each.

Reads Google Benchmark's JSON output (a file, or standard input), prints a
Markdown table of the medians and ratios, and exits with status 1 if a ratio
exceeds its target or a pair is missing or failed. With
--benchmark_repetitions=N --benchmark_report_aggregates_only=true the
benchmark's own medians are used; without repetitions, the median of the
runs given.

    build/bench/bench/timelib_bench --benchmark_repetitions=10 \\
        --benchmark_report_aggregates_only=true --benchmark_format=json \\
        | python3 bench/ratios.py
"""

import argparse
import json
import statistics
import sys

DEFAULT_TARGET = 0.5
TARGETS = {"asctime": 0.1}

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


def operations_in_order(report):
    seen = []
    for entry in report.get("benchmarks", []):
        operation = entry.get("run_name", entry["name"]).split("/")[0]
        if operation not in seen:
            seen.append(operation)
    return seen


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
    print("| operation | timelib median (ns) | libc median (ns) | timelib/libc | target | met |")
    print("|---|---:|---:|---:|---:|---|")

    all_met = True
    for operation in operations_in_order(report):
        target = TARGETS.get(operation, DEFAULT_TARGET)
        ours, theirs = f"{operation}/timelib", f"{operation}/libc"
        if ours in failed or theirs in failed or ours not in medians or theirs not in medians:
            print(f"| {operation} | | | | {target} | no: pair missing or failed |")
            all_met = False
            continue
        ratio = medians[ours] / medians[theirs]
        met = ratio <= target
        all_met = all_met and met
        print(f"| {operation} | {medians[ours]:.1f} | {medians[theirs]:.1f} | {ratio:.3f} | {target} | "
              f"{'yes' if met else 'NO'} |")

    if not medians and not failed:
        print("no benchmarks in the report", file=sys.stderr)
        return 1
    return 0 if all_met else 1


if __name__ == "__main__":
    sys.exit(main())
