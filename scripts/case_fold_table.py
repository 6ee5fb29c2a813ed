#!/usr/bin/env python3
"""Prints the table of syslib/case_fold.cpp: the simple upper-case mapping of
every BMP code point, as runs that share one delta, taken from the Unicode
data this Python carries. Run it again when that data is newer."""

import unicodedata


def simple_upper(code):
    if 0xD800 <= code <= 0xDFFF:
        return code
    char = chr(code)
    # A full mapping of more than one letter has no simple counterpart, but
    # for the Greek letters with iota subscript the title case form is it.
    for mapped in (char.upper(), char.title()):
        if len(mapped) == 1:
            return ord(mapped)
    return code


def runs(mapping):
    code = 0
    while code < 0x10000:
        delta = mapping[code] - code
        if delta == 0:
            code += 1
            continue
        dense = code
        while dense + 1 < 0x10000 and mapping[dense + 1] - (dense + 1) == delta:
            dense += 1
        # Upper and lower case letters that alternate: every other code point.
        sparse = code
        while (sparse + 2 < 0x10000 and mapping[sparse + 2] - (sparse + 2) == delta
               and mapping[sparse + 1] == sparse + 1):
            sparse += 2
        last, step = (sparse, 2) if sparse > dense else (dense, 1)
        yield code, last, delta, step
        code = last + 1


def main():
    mapping = [simple_upper(code) for code in range(0x10000)]
    print(f"    // Unicode {unicodedata.unidata_version}")
    for first, last, delta, step in runs(mapping):
        print(f"    {{0x{first:04X}, 0x{last:04X}, {delta}, {step}}},")


if __name__ == "__main__":
    main()
