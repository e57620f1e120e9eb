#!/usr/bin/env python3
"""Seed corpora for the fuzz targets: the historical state fixtures, a current state
and a few stored phrases, written as the plug-in would store them.

usage: make_corpus.py OUTDIR [KELVANE_CLI]   (the tool, when given, supplies phrase XML)
"""
import pathlib, re, struct, subprocess, sys
from xml.sax.saxutils import quoteattr

root = pathlib.Path(__file__).resolve().parent.parent
out = pathlib.Path(sys.argv[1])
cli = sys.argv[2] if len(sys.argv) > 2 else None
(out / "state").mkdir(parents=True, exist_ok=True)
(out / "melody").mkdir(parents=True, exist_ok=True)


def blob(text):
    data = text.encode("utf-8")
    return struct.pack("<II", 0x21324356, len(data)) + data + b"\0"


def phrase(*args):
    if cli:
        return subprocess.run([cli, "melody", "--xml", *args], check=True, capture_output=True, text=True).stdout
    steps = "".join('<STEP degree="0" rest="0" accent="0" slide="0" locked="0"/>' for _ in range(64))
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<MELODY version="1" seed="1" key="0" octave="1" scale="0" '
            'harmony="0" progression="0" length="32" style="0" range="2" density="85" accents="35" slides="25" '
            'gate="65" swing="0" tempo="145">' + steps + "</MELODY>\n")


rows = re.findall(r'\{"(\w+)", "[^"]*", (-?[\d.]+)f, (-?[\d.]+)f, (-?[\d.]+)f',
                  (root / "source/shell/ParameterTable.h").read_text())
phrases = [phrase(), phrase("--style", "3", "--length", "64", "--range", "3", "--seed", "4294967295"),
           phrase("--harmony", "5", "--scale", "10", "--then-mutate", "7")]
for i, text in enumerate(phrases):
    (out / "melody" / f"phrase{i}.xml").write_text(text)

for schema in (1, 2, 3, 4):
    text = (root / f"tests/data/state-schema{schema}.xml").read_text()
    (out / "state" / f"schema{schema}.bin").write_bytes(blob(text))

assert len(rows) == 86, "the parameter table's rows were not found"
params = "".join(f'<PARAM id="{pid}" value="{default}"/>' for pid, _, _, default in rows)
for i, text in enumerate(phrases):
    state = f'<KELVANE program="{i * 40}" schemaVersion="5" melodyXml={quoteattr(text)}>{params}</KELVANE>'
    (out / "state" / f"current{i}.bin").write_bytes(blob(state))

# A hand-edited patch: comments around and between the parameters.
commented = "".join(f'<!-- {pid} --><PARAM id="{pid}" value="{default}"/>' for pid, _, _, default in rows)
state = f'<!-- my sound --><KELVANE program="3" schemaVersion="5">{commented}<!-- end --></KELVANE>'
(out / "state" / "commented.bin").write_bytes(blob(state))
