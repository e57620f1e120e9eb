#!/usr/bin/env bash
# Drives the built Standalone in a real window with real X input events (xdotool) on its
# own Xvfb display: page buttons, preset stepping, a knob drag, the wave editor's family
# menu, MELODY ON and PANIC, a key of the on-screen keyboard. Checks what the screen shows
# (screenshots) and, after a normal close, the state the Standalone saved.
# Usage: standalone_test.sh STANDALONE KELVANE_CLI X_WINDOW_TOOL
set -euo pipefail
app=$1 cli=$2 xtool=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
xvfb_pid="" app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    [ -z "${KEEP_SCREEN:-}" ] || xwd -root -silent | convert xwd:- "$KEEP_SCREEN" || true
    exit 1
}

# Waits up to $1 seconds for the command to succeed.
wait_for() {
    local deadline=$((SECONDS + $1)); shift
    until "$@"; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.1
    done
}

# Our own display (works inside xvfb-run too); -noreset keeps the atoms we create.
Xvfb -displayfd 4 -screen 0 1280x1024x24 -noreset -nolisten tcp 4> "$work/display" 2> "$work/xvfb.log" &
xvfb_pid=$!
wait_for 10 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=":$(cat "$work/display")"
"$xtool" atoms

export HOME="$work/home"
mkdir -p "$HOME"
"$app" > "$work/app.log" 2>&1 &
app_pid=$!
find_window() { win=$(xdotool search --onlyvisible --name '^Kelvane$' 2> /dev/null | head -1) && [ -n "$win" ]; }
wait_for 20 find_window || fail "no Kelvane window"
eval "$(xdotool getwindowgeometry --shell "$win")" # X Y WIDTH HEIGHT

# Where the editor's canvas lies on the screen: the editor fits itself to this 1280 x 1024
# screen at 75 % (840 x 660), and the window frames it with an even border and a title bar.
scale=0.75
border=$(((WIDTH - 840) / 2))
X=$((X + border))
Y=$((Y + HEIGHT - 660 - border))
"$cli" snapshot --page SOUND --out "$work/layout.png" --bounds "$work/bounds.json" > /dev/null
# Screen point of a canvas point.
at() { awk -v x="$1" -v y="$2" -v s="$scale" -v ox="$X" -v oy="$Y" 'BEGIN { printf "%d %d", ox + x * s, oy + y * s }'; }
# Canvas centre of the first visible component with this type and text or component ID.
centre() {
    python3 - "$work/bounds.json" "$1" "$2" <<'PY'
import json, sys
data = json.load(open(sys.argv[1]))
for c in data["components"]:
    if c["type"] == sys.argv[2] and sys.argv[3] in (c["text"], c["componentID"]):
        print(c["x"] + c["w"] / 2, c["y"] + c["h"] / 2)
        break
else:
    sys.exit("no " + sys.argv[2] + " " + sys.argv[3])
PY
}
click_canvas() { xdotool mousemove $(at "$1" "$2") click 1; }
click_button() { click_canvas $(centre TextButton "$1"); }
# The colour (rrggbb) of the screen pixel at a canvas point.
pixel() {
    local p; p=$(at "$1" "$2")
    xwd -root -silent | convert xwd:- -crop "1x1+${p% *}+${p#* }" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}' | head -1
}
# Hash of the screen inside a canvas rectangle.
region() {
    local p; p=$(at "$1" "$2")
    xwd -root -silent | convert xwd:- -crop "$(awk -v w="$3" -v h="$4" -v s="$scale" 'BEGIN { printf "%dx%d", w * s, h * s }')+${p% *}+${p#* }" rgb:- | md5sum
}
# A lit button's fill is the lime accent (brighter while the mouse is over it).
lit() {
    local c; c=$(pixel "$@")
    [ $((16#${c:3:2})) -gt 200 ] && [ $((16#${c:5:2})) -lt 160 ] && [ $((16#${c:1:2})) -lt $((16#${c:3:2})) ]
}
not_lit() { ! lit "$@"; }
same_region() { [ "$(region $1 $2 $3 $4)" = "$5" ]; }
other_region() { [ "$(region $1 $2 $3 $4)" != "$5" ]; }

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
"$xtool" close "$win"
app_gone() { ! kill -0 "$app_pid" 2> /dev/null; }
wait_for 15 app_gone || fail "the Standalone did not quit"
app_pid=""
settings=$(find "$HOME" -name 'Kelvane.settings' | head -1)
[ -n "$settings" ] || fail "no saved settings"
python3 "$here/decode_state.py" "$settings" "$work/state.kvpatch"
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
