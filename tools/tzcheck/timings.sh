#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The tzcheck timings of docs/performance.md: `posix` and `from` over the
# years 1 to 9999 beside `zdump -v` over the same years, a zone file of
# 45,000 leap-second records and 45,000 transitions (within the size
# load_zone() reads) beside Europe/Berlin, and `from --all`. Builds tzcheck
# as a user does (the default preset, in a build directory of its own) and
# times it with hyperfine, which it installs when it is missing and it runs
# as root.
#
#   bash tools/tzcheck/timings.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${1:-10}

if ! command -v hyperfine >/dev/null; then
  if [[ $(id -u) -ne 0 ]]; then
    echo "timings: hyperfine is missing; install it as root (apt-get install hyperfine)" >&2
    exit 1
  fi
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends hyperfine
fi
command -v zdump >/dev/null || { echo "timings: zdump (libc-bin) is missing" >&2; exit 1; }

build=build/timings
cmake --preset default -B "$build" >/dev/null
cmake --build "$build" --target tzcheck >/dev/null
tzcheck=$build/tools/tzcheck/tzcheck

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
python3 tools/tzcheck/leap_zone.py "$tmp/leap"

echo "== $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg), commit $(git rev-parse --short HEAD)"
# -i: a zone not exact in every year exits with status 1, as it should.
hyperfine -N -i --warmup 2 --runs "$runs" --style basic --export-markdown "$tmp/years.md" \
  -n "zdump -v -c 1,10000 Europe/Berlin" "zdump -v -c 1,10000 Europe/Berlin" \
  -n "tzcheck posix --from 1 --to 9999 (this grammar's German value)" \
  "$tzcheck posix --from 1 --to 9999 CET-1CDT,3,-1,0,7200,10,-1,0,10800,3600" \
  -n "tzcheck posix --from 1 --to 9999 Europe/Berlin" "$tzcheck posix --from 1 --to 9999 Europe/Berlin" \
  -n "tzcheck from --from 1 --to 9999 Europe/Berlin" "$tzcheck from --from 1 --to 9999 Europe/Berlin" \
  -n "tzcheck from --from 1 --to 9999 America/New_York" "$tzcheck from --from 1 --to 9999 America/New_York" \
  -n "tzcheck from --from 1 --to 9999 (45,000 leap records)" "$tzcheck from --from 1 --to 9999 $tmp/leap" \
  -n "tzcheck posix --from 1 --to 9999 (45,000 leap records)" "$tzcheck posix --from 1 --to 9999 $tmp/leap"
hyperfine -N -i --warmup 1 --runs 3 --style basic --export-markdown "$tmp/all.md" \
  -n "tzcheck from --all" "$tzcheck from --all" \
  -n "tzcheck from --all --from 1 --to 9999" "$tzcheck from --all --from 1 --to 9999"
cat "$tmp/years.md" "$tmp/all.md"
