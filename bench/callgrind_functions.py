#!/usr/bin/env python3
"""Prints the (mangled) names of the functions of one object that ran in
callgrind profiles, each once: those of the first profile first, most
costly first, then those only the next ones ran. Last, the compiled QML
documents none of whose code ran in the first profile, so that the link
puts them together, away from the data the first profile reads.

    callgrind_functions.py OBJECT_PATH PROFILE...
"""
import re
import subprocess
import sys

# qmlcachegen's namespace for one document's code and data.
UNIT = re.compile(r'_ZN21QmlCacheGeneratedCode(\d+)')


def unit_of(name):
    m = UNIT.match(name)
    if not m:
        return None
    length = int(m.group(1))
    return name[m.end():m.end() + length]


def executed(path, obj):
    names = {}  # id -> name, for callgrind's name compression
    objects = {}
    cost = {}
    current_obj = current_fn = None
    after_call = False

    def resolve(table, value):
        m = re.match(r'\((\d+)\)(?: (.*))?$', value)
        if not m:
            return value
        if m.group(2) is not None:
            table[m.group(1)] = m.group(2)
        return table[m.group(1)]

    with open(path, errors='replace') as f:
        for line in f:
            line = line.rstrip('\n')
            if line.startswith('ob='):
                current_obj = resolve(objects, line[3:])
            elif line.startswith('cob='):
                resolve(objects, line[4:])
            elif line.startswith('fn='):
                current_fn = resolve(names, line[3:])
            elif line.startswith('cfn='):
                resolve(names, line[4:])
            elif line.startswith('calls='):
                after_call = True
            elif line and (line[0].isdigit() or line[0] in '+-*'):
                # The line after calls= is the call's inclusive cost, not
                # the caller's own.
                if after_call:
                    after_call = False
                    continue
                fields = line.split()
                if len(fields) > 1 and current_obj == obj:
                    cost[current_fn] = cost.get(current_fn, 0) + int(fields[1])
    return sorted(cost, key=lambda name: -cost[name])


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    seen = set()
    first_units = None
    for profile in sys.argv[2:]:
        names = executed(profile, sys.argv[1])
        if first_units is None:
            first_units = {unit_of(name) for name in names}
        for name in names:
            # Code without a symbol (the PLT) is named by its address.
            if name not in seen and not name.startswith('0x'):
                seen.add(name)
                print(name)
    symbols = subprocess.run(['nm', '--defined-only', sys.argv[1]], capture_output=True, text=True,
                             check=True).stdout.split()
    for name in sorted({s for s in symbols if s.endswith('7qmlDataE')}):
        if unit_of(name) not in first_units:
            print(name)


if __name__ == '__main__':
    main()
