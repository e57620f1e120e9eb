# Shared set-up of the real-window tests: starts an Xvfb display of its own and the
# Standalone on it, finds the window and the editor's canvas, and defines helpers that
# click and sample the screen in canvas units. Sourced by the window test scripts, with
# the Standalone, kelvane-cli and the X window tool as their three arguments.
# shellcheck shell=bash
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
# Canvas rectangles of every visible component of a page, as the snapshot command lists them.
use_page_bounds() { "$cli" snapshot --page "$1" --out "$work/layout.png" --bounds "$work/bounds.json" > /dev/null; }
use_page_bounds SOUND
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

# Closes the window as a user would; the Standalone saves its state on the way out, which
# is written to $1 as a patch file.
close_and_read_state() {
    "$xtool" close "$win"
    app_gone() { ! kill -0 "$app_pid" 2> /dev/null; }
    wait_for 15 app_gone || fail "the Standalone did not quit"
    app_pid=""
    local settings
    settings=$(find "$HOME" -name 'Kelvane.settings' | head -1)
    [ -n "$settings" ] || fail "no saved settings"
    python3 "$here/decode_state.py" "$settings" "$1"
}
