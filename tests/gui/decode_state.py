#!/usr/bin/env python3
"""Reads the plug-in state the Standalone saved on quit (its settings file's
"filterState", in JUCE's own base-64 form "SIZE.CHARS") and writes it as raw bytes, which
is the patch-file format, so `kelvane-cli patch-info` can print it.
Usage: decode_state.py SETTINGS_FILE OUT_FILE"""
import re
import sys

ALPHABET = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"

text = open(sys.argv[1], encoding="utf-8").read()
match = re.search(r'name="filterState" val="(\d+)\.([^"]*)"', text)
if not match:
    sys.exit("no filterState in " + sys.argv[1])
size, chars = int(match.group(1)), match.group(2)
out, acc, count = bytearray(), 0, 0
for ch in chars:  # six bits per character, least significant first
    acc |= ALPHABET.index(ch) << count
    count += 6
    while count >= 8:
        out.append(acc & 0xFF)
        acc >>= 8
        count -= 8
open(sys.argv[2], "wb").write(bytes(out[:size]))
