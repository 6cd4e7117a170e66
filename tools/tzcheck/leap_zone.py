#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Writes a zone file (TZif version 2) of many leap-second records and many
# transitions, the kind of file that made each offset query walk every
# record: by default 45,000 of each, some 0.95 MB, within the 1 MiB that
# load_zone() reads (21 bytes a pair). Its times are not any real zone's;
# they only have to be sound.
#
#   leap_zone.py PATH [RECORDS]
#
# Transitions: from year 1 on, every 36.5 days, between "STD" one hour east
# and "DST" two hours east. Leap-second records: from 1972 on, every 28 days
# (the least the format allows between two), the correction going up and
# down by one between 1 and 50. Footer: the rules of central Europe.
import struct
import sys

path = sys.argv[1]
count = int(sys.argv[2]) if len(sys.argv) > 2 else 45000

year_one = -62135596800  # 0001-01-01 00:00:00 UTC
transitions = [year_one + i * 3153600 for i in range(count)]
kinds = [i % 2 for i in range(count)]
leap_start = 63072000  # 1972-01-01
# 1, 2, ... 50, 49, ... 2, 1, 2, ...: each a second more or less than the last.
corrections = [i % 98 + 1 if i % 98 < 50 else 99 - i % 98 for i in range(count)]
leaps = [(leap_start + i * 2419200, corrections[i]) for i in range(count)]
names = b"STD\0DST\0"
types = [(3600, 0, 0), (7200, 1, 4)]


def header(version, timecnt, typecnt, charcnt, leapcnt):
    return b"TZif" + version + b"\0" * 15 + struct.pack(">6l", 0, 0, leapcnt, timecnt, typecnt, charcnt)


def block(time_format, times, leap_format):
    data = b"".join(struct.pack(time_format, t) for t in times)
    data += bytes(kinds[: len(times)])
    data += b"".join(struct.pack(">lBB", *t) for t in types)
    data += names
    data += b"".join(struct.pack(leap_format, t, c) for t, c in leaps[: len(times)])
    return data


with open(path, "wb") as out:
    # Version 1 data: the same types, no transitions or leap records.
    out.write(header(b"2", 0, len(types), len(names), 0))
    out.write(b"".join(struct.pack(">lBB", *t) for t in types) + names)
    out.write(header(b"2", count, len(types), len(names), count))
    out.write(block(">q", transitions, ">ql"))
    out.write(b"\nCET-1CEST,M3.5.0,M10.5.0/3\n")
