#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Reads tzcheck --json reports with Python's own parser and holds each to
# what tzcheck(1) promises: every key one of the documented field names (a
# key twice in one object is refused too), the fields each subcommand
# writes with their types, the words of the documented lists, and the
# operand's bytes back as they were given.
#
#   json_check.py WORDS KIND REPORT VALUE-HEX [KIND REPORT VALUE-HEX]...
#
# WORDS is a file of "list word" lines (field, source, form, naming, code);
# KIND the subcommand (check, explain, transitions, calendar, posix, from,
# all, convert); VALUE-HEX the zone operand's bytes in hex, "-" for none
# (TZ unset) or "*" for any. Prints "ok" and exits 0, or names the report
# and what is wrong in it.
import json
import sys

words_path = sys.argv[1]
words = {}
for line in open(words_path, encoding='utf-8'):
    list_name, word = line.rstrip('\n').split(' ', 1)
    words.setdefault(list_name, set()).add(word)


def no_duplicates(pairs):
    keys = [key for key, _ in pairs]
    assert len(keys) == len(set(keys)), ('a key twice', keys)
    return dict(pairs)


def every_key_documented(node):
    if isinstance(node, dict):
        for key, item in node.items():
            assert key in words['field'], ('undocumented field', key)
            every_key_documented(item)
    elif isinstance(node, list):
        for item in node:
            every_key_documented(item)
    elif isinstance(node, str):
        node.encode('utf-8')  # no lone surrogate



def field(obj, key, kinds):
    assert key in obj, (key, obj)
    assert isinstance(obj[key], kinds), (key, obj[key])
    return obj[key]


def integer(obj, key):
    value = field(obj, key, int)
    assert not isinstance(value, bool), key
    return value


def maybe(obj, key, kinds):
    assert key in obj, key
    return obj[key] is None or isinstance(obj[key], kinds)


# Bytes: a string when they are UTF-8, else an array of their values.
def raw(obj, key):
    value = obj[key]
    if isinstance(value, list):
        assert all(isinstance(b, int) and not isinstance(b, bool) and 0 <= b <= 255 for b in value), value
        data = bytes(value)
        try:
            data.decode('utf-8')
            assert False, (key, 'UTF-8 written as byte values', value)
        except UnicodeDecodeError:
            return data
    return field(obj, key, str).encode('utf-8')


def problem(obj):
    integer(obj, 'offset'); integer(obj, 'length'); field(obj, 'message', str)
    assert obj['code'] in words['code'], obj['code']
    assert obj['in'] in ('value', 'file'), obj['in']


def reading(obj, value_hex):
    if value_hex == '-':
        assert obj['value'] is None
    elif value_hex != '*':
        assert raw(obj, 'value') == bytes.fromhex(value_hex), (obj['value'], value_hex)
    assert obj['source'] in words['source'], obj['source']
    assert maybe(obj, 'path', (str, list))
    field(obj, 'usable', bool)
    for p in field(obj, 'problems', list):
        problem(p)
    for other in field(obj, 'also', list):
        assert other['source'] in words['source']
        assert maybe(other, 'path', (str, list))
        field(other, 'same', bool)
        usable = field(other, 'usable', bool)
        refusals = field(other, 'problems', list)
        assert usable == (len(refusals) == 0), other
        for p in refusals:
            problem(p)


def local(obj):
    field(obj, 'local', str); integer(obj, 'utc_offset'); field(obj, 'daylight', bool); raw(obj, 'name')


def transition(obj):
    integer(obj, 'at'); field(obj, 'utc', str)
    local(field(obj, 'before', dict)); local(field(obj, 'after', dict))


def runs(obj, key):
    for run in field(obj, key, list):
        assert integer(run, 'first') <= integer(run, 'last'), run


def fit(obj, key):
    assert maybe(obj, key, (str, list))
    field(obj, 'exact', bool); integer(obj, 'exact_count'); runs(obj, 'exact_years')
    for name in field(obj, 'names', list):
        assert name['side'] in ('standard', 'daylight') and name['how'] in ('cut', 'stand-in'), name
        raw(name, 'original'); raw(name, 'written')


def parts(obj):
    standard = field(obj, 'standard', dict)
    raw(standard, 'name'); integer(standard, 'utc_offset')
    daylight = obj['daylight']
    if daylight is not None:
        raw(daylight, 'name'); integer(daylight, 'utc_offset'); integer(daylight, 'shift')
        for side in ('start', 'end'):
            rule = field(daylight, side, dict)
            assert rule['form'] in words['form'], rule['form']
            for key in ('month', 'week', 'day', 'time'):
                integer(rule, key)
        assert daylight['rule_origin'] in ('value', 'builtin', 'before', None)
    assert maybe(obj, 'footer', (str, list))


def check_report(kind, path, expected):
    doc = json.loads(open(path, 'rb').read().decode('utf-8'), object_pairs_hook=no_duplicates)
    assert isinstance(doc, dict), doc
    every_key_documented(doc)
    if kind not in ('all',):
        reading(field(doc, 'zone', dict), expected)
        usable = doc['zone']['usable']
    if kind == 'explain':
        if usable:
            parts(doc)
        integer(doc, 'year')
        for change in field(doc, 'changes', list):
            transition(change)
    if kind == 'check':
        if usable:
            parts(doc)
            now = field(doc, 'now', dict); integer(now, 'at'); field(now, 'utc', str); local(now)
            for key in ('previous_change', 'next_change'):
                if doc[key] is not None:
                    transition(doc[key])
            clock = field(doc, 'clock', dict)
            integer(clock, 'at'); field(clock, 'agrees', bool)
            assert maybe(clock, 'time', int) and maybe(clock, 'error_seconds', int)
            for period in field(clock, 'periods', list):
                integer(period, 'from'); integer(period, 'to'); integer(period, 'difference'); field(period, 'reason', str)
        machine = field(doc, 'machine', dict)
        assert maybe(machine, 'name', (str, list)) and maybe(machine, 'link_target', (str, list))
        assert machine['naming'] in words['naming'], machine['naming']
        raw(machine, 'path'); field(machine, 'usable', bool)
        for p in field(machine, 'problems', list):
            problem(p)
        suggestion = field(doc, 'suggestion', dict)
        integer(suggestion, 'from'); integer(suggestion, 'to'); fit(suggestion, 'tz')
    if kind == 'transitions':
        integer(doc, 'from'); integer(doc, 'to')
        for change in field(doc, 'transitions', list):
            transition(change)
    if kind == 'calendar':
        integer(doc, 'year')
        days = field(doc, 'days', list)
        assert len(days) in (0, 365, 366)
        for day in days:
            field(day, 'date', str); field(day, 'daylight', bool)
            assert day['change'] in (None, 'start', 'end', 'start_and_end')
    if kind in ('posix', 'from'):
        integer(doc, 'from'); integer(doc, 'to')
        fit(doc, 'posix' if kind == 'posix' else 'tz')
        assert maybe(doc, 'reason', str)
    if kind == 'all':
        field(doc, 'directory', (str, list)); assert maybe(doc, 'version', (str, list))
        integer(doc, 'from'); integer(doc, 'to')
        for p in field(doc, 'problems', list):
            problem(p)
        for row in field(doc, 'zones', list):
            raw(row, 'name'); assert maybe(row, 'link_to', (str, list))
            assert maybe(row, 'tz', (str, list)) and maybe(row, 'posix', (str, list))
            runs(row, 'exact_years'); runs(row, 'posix_exact_years')
            for p in field(row, 'problems', list):
                problem(p)
    if kind == 'convert':
        raw(doc, 'given')
        assert doc['input'] in ('local', 'universal', 'seconds')
        if doc['to_zone'] is not None:
            reading(doc['to_zone'], '*')
        assert doc['kind'] in ('unique', 'skipped', 'repeated') and doc['choice'] in ('earliest', 'latest', None)
        for result in field(doc, 'results', list):
            integer(result, 'at'); field(result, 'utc', str); local(result); local(field(result, 'to_local', dict))


arguments = sys.argv[2:]
for at in range(0, len(arguments), 3):
    kind, path, expected = arguments[at:at + 3]
    try:
        check_report(kind, path, expected)
    except Exception as error:
        print(path, kind, repr(error))
        sys.exit(1)
print('ok')
