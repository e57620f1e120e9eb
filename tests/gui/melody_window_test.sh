#!/usr/bin/env bash
# Drives the MELODY LAB page of the built Standalone in a real window with real X input
# events: types a seed, GENERATE, MUTATE, a click on the grid, SAVE MIDI through the file
# chooser with a typed path. Checks the phrase in the state saved on close against the
# command line's phrase for the same seeds, and the saved MIDI file read back.
# Usage: melody_window_test.sh STANDALONE KELVANE_CLI X_WINDOW_TOOL
set -euo pipefail
source "$(cd "$(dirname "$0")" && pwd)/window_session.sh"

click_button "MELODY LAB"
use_page_bounds MELODY
wait_for 10 lit 854 87 || fail "MELODY LAB did not light"

# A fixed seed, GENERATE, then MUTATE (seed + 1, unlocked steps rewritten).
click_canvas $(centre TextEditor seed)
xdotool key ctrl+a
xdotool type --delay 20 12345
click_button "GENERATE"
click_button "MUTATE"

# A plain click on the grid: step 5 (index 4) of 32 to degree 8 of 14. The grid starts 54
# units into the panel and spans 998 x 210 units from y 211.
read -r px py <<< "$(python3 -c '
import json, sys
for c in json.load(open(sys.argv[1]))["components"]:
    if c["type"] == "MelodyPanel":
        print(int(c["x"]), int(c["y"])); break' "$work/bounds.json")"
grid_before=$(region $((px + 54)) $((py + 211)) 998 210)
click_canvas $((px + 194)) $((py + 300))
wait_for 5 other_region $((px + 54)) $((py + 211)) 998 210 "$grid_before" || fail "the grid did not change"

# SAVE MIDI: JUCE's own chooser opens; type the full path (no extension) and confirm.
click_button "SAVE MIDI"
find_dialog() { dialog=$(xdotool search --onlyvisible --name '^Save MIDI$' 2> /dev/null | head -1) && [ -n "$dialog" ]; }
wait_for 10 find_dialog || fail "no Save MIDI dialog"
# Its file name box lies across the dialog just above the Cancel / Save row.
eval "$(xdotool getwindowgeometry --shell "$dialog" | sed 's/^/DIALOG_/')"
xdotool mousemove $((DIALOG_X + DIALOG_WIDTH / 2)) $((DIALOG_Y + DIALOG_HEIGHT - 63)) click 1
sleep 0.2
xdotool key ctrl+a
xdotool type --delay 10 "$work/phrase"
xdotool key Return
sleep 0.3
xdotool key Return
saved() { test -s "$work/phrase.mid"; }
wait_for 10 saved || fail "SAVE MIDI wrote no $work/phrase.mid"

close_and_read_state "$work/state.kvpatch"
"$cli" patch-info "$work/state.kvpatch" > "$work/state.json"
"$cli" melody --seed 12345 --then-mutate 12346 > "$work/expected.json"
"$cli" export-midi --out "$work/expected.mid" --seed 12345 --then-mutate 12346 > /dev/null
python3 - "$work/state.json" "$work/expected.json" "$work/phrase.mid" "$work/expected.mid" <<'PY'
import json, struct, sys

def note_ons(path):
    """(tick, note) of every note-on in a type 0 file; fails on any malformed byte."""
    data = open(path, "rb").read()
    assert data[:4] == b"MThd" and struct.unpack(">IHHH", data[4:14]) == (6, 0, 1, 960), "header"
    assert data[14:18] == b"MTrk", "track"
    end = 22 + struct.unpack(">I", data[18:22])[0]
    assert end == len(data), "track length"
    p, tick, status, out = 22, 0, 0, []
    def number():
        nonlocal p
        value = 0
        while True:
            byte = data[p]; p += 1
            value = value << 7 | byte & 0x7F
            if byte < 0x80:
                return value
    while p < end:
        tick += number()
        if data[p] == 0xFF:
            p += 2
            size = number()  # moves p past the length first
            p += size
            continue
        if data[p] >= 0x80:
            status = data[p]; p += 1
        size = 1 if status & 0xF0 in (0xC0, 0xD0) else 2
        if status & 0xF0 == 0x90 and data[p + 1] > 0:
            out.append((tick, data[p]))
        p += size
    assert p == end and data[end - 3:] == b"\xff\x2f\x00", "end of track"
    return out

phrase = json.load(open(sys.argv[1]))["melody"]
expected = json.load(open(sys.argv[2]))
expected["steps"][4].update(degree=8, rest=False)  # the grid click: degree 8 of C natural minor from C3
expected["chords"][4] = [62]
differing = [key for key in expected if phrase.get(key) != expected[key]]
steps = [i for i, (a, b) in enumerate(zip(phrase["steps"], expected["steps"])) if a != b]
checks = [(not differing, "saved phrase differs from seed 12345 mutated with 12346 plus the click in %s (steps %s)" % (differing, steps))]

notes, reference = note_ons(sys.argv[3]), note_ons(sys.argv[4])
reference = [(t, 62 if t == 4 * 240 else n) for t, n in reference]  # step 5, a sixteenth of 960 ticks per quarter
checks.append((notes == reference, "saved MIDI notes %s, expected %s" % (notes, reference)))
failed = [why for ok, why in checks if not ok]
for why in failed:
    print("FAIL:", why, file=sys.stderr)
sys.exit(1 if failed else 0)
PY
echo "melody window test passed"
