#!/usr/bin/env bash
# Drives the built Standalone in a real window with real X input events (xdotool) on its
# own Xvfb display: page buttons, preset stepping, a knob drag, the wave editor's family
# menu, MELODY ON and PANIC, a key of the on-screen keyboard. Checks what the screen shows
# (screenshots) and, after a normal close, the state the Standalone saved.
# Usage: standalone_test.sh STANDALONE KELVANE_CLI X_WINDOW_TOOL
set -euo pipefail
source "$(cd "$(dirname "$0")" && pwd)/window_session.sh"

# Page buttons light the page they show (sampled at the left inside edge of each button).
wait_for 10 lit 224 87 || fail "SOUND is not lit at start"
click_button "DESIGN"
wait_for 5 lit 476 87 || fail "DESIGN did not light"
wait_for 5 not_lit 224 87 || fail "SOUND stayed lit"
click_button "SOUND"
wait_for 5 lit 224 87 || fail "SOUND did not light again"

# Preset stepping: > > < leaves program 1.
click_button ">"
click_button ">"
click_button "<"

# A knob drag: press on the cutoff knob and drag upwards.
read -r kx ky <<< "$(centre ReadableSlider cutoff)"
xdotool mousemove $(at "$kx" "$ky") mousedown 1
for step in 1 2 3 4 5 6; do xdotool mousemove $(at "$kx" "$(awk -v y="$ky" -v d=$((step * 10)) 'BEGIN { print y - d }')"); sleep 0.02; done
xdotool mouseup 1

# The wave editor's family menu, from a right-click: Classic morph, Original, Digital,
# Vocal, Hollow; the fifth item down is "Hollow / organ".
read -r wx wy <<< "$(centre WaveEditor '')"
wx=${wx%.*} wy=${wy%.*}
xdotool mousemove $(at "$wx" "$wy")
below_pointer=$(region "$wx" "$((wy + 10))" 120 60)
xdotool click 3
wait_for 5 other_region "$wx" "$((wy + 10))" 120 60 "$below_pointer" || fail "no family menu"
xdotool key Down Down Down Down Down Return

# MELODY ON, then PANIC turns it off again within a timer tick.
read -r mx my <<< "$(centre ToggleButton 'MELODY ON')"
toggle_off=$(region $((${mx%.*} - 77)) $((${my%.*} - 12)) 30 25)
click_canvas "$mx" "$my"
wait_for 5 other_region $((${mx%.*} - 77)) $((${my%.*} - 12)) 30 25 "$toggle_off" || fail "MELODY ON did not turn on"
click_button "PANIC"
wait_for 5 same_region $((${mx%.*} - 77)) $((${my%.*} - 12)) 30 25 "$toggle_off" || fail "PANIC did not turn MELODY ON off"

# A key of the on-screen keyboard shows pressed while the mouse holds it.
key_up=$(pixel 210 835)
xdotool mousemove $(at 210 835) mousedown 1
key_pressed() { [ "$(pixel 210 835)" != "$key_up" ]; }
wait_for 5 key_pressed || fail "the on-screen key did not go down"
xdotool mouseup 1

# A normal close saves the state; read it back as a patch.
close_and_read_state "$work/state.kvpatch"
"$cli" patch-info "$work/state.kvpatch" > "$work/state.json"
"$cli" presets > "$work/presets.json"
python3 - "$work/state.json" "$work/presets.json" <<'PY'
import json, sys
state = json.load(open(sys.argv[1]))
bank = json.load(open(sys.argv[2]))
values, factory = state["values"], bank[1]["values"]
cutoff, wave_bank, wave_set = 5, 49, 51  # value indices (the parameter table never reorders)
checks = [
    (state["program"] == 1, "program %d, expected 1 after > > <" % state["program"]),
    (values[cutoff] > factory[cutoff], "cutoff %g not raised from %g by the drag" % (values[cutoff], factory[cutoff])),
    (values[wave_bank] == 1 and values[wave_set] == 3, "wave bank %g set %g, expected Spectral / Hollow" % (values[wave_bank], values[wave_set])),
]
failed = [why for ok, why in checks if not ok]
for why in failed:
    print("FAIL:", why, file=sys.stderr)
sys.exit(1 if failed else 0)
PY
echo "standalone window test passed"
