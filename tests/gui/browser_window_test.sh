#!/usr/bin/env bash
# Drives the BROWSER page of the built Standalone with real X input events: opens the page,
# types a search, double-clicks the one row it leaves to load that sound, holds HOLD TO
# AUDITION (the on-screen keyboard shows its note while held and lets it go on release),
# then closes and checks the program in the state the Standalone saved.
# Usage: browser_window_test.sh STANDALONE KELVANE_CLI X_WINDOW_TOOL
set -euo pipefail
source "$(cd "$(dirname "$0")" && pwd)/window_session.sh"

click_button "BROWSER"
use_page_bounds BROWSER # the page shows meanwhile; the list's change below proves it

# Words in any order: only "Binary Totem" (preset 042) has both.
read -r lx ly lw lh <<< "$(python3 - "$work/bounds.json" <<'PY'
import json, sys
for c in json.load(open(sys.argv[1]))["components"]:
    if c["componentID"] == "presetList":
        print(int(c["x"]), int(c["y"]), int(c["w"]), int(c["h"]))
PY
)"
full_list=$(region "$lx" "$ly" "$lw" "$lh")
click_canvas $(centre TextEditor presetSearch)
xdotool type --delay 30 "totem binary"
wait_for 5 other_region "$lx" "$ly" "$lw" "$lh" "$full_list" || fail "typing did not change the list"

# The first row is the only one left; a double-click loads it and the frame's preset box follows.
preset_box=$(region 260 105 672 34)
xdotool mousemove $(at 200 $((ly + 17))) click --repeat 2 --delay 80 1
wait_for 5 other_region 260 105 672 34 "$preset_box" || fail "the double-click loaded no sound"

# The audition note is C2 (note 48): its white key lies at x 346..369 on the keyboard.
key_up=$(pixel 357 835)
key_down() { [ "$(pixel 357 835)" != "$key_up" ]; }
key_back_up() { [ "$(pixel 357 835)" = "$key_up" ]; }
read -r ax ay <<< "$(centre TextButton 'HOLD TO AUDITION')"
xdotool mousemove $(at "$ax" "$ay") mousedown 1
wait_for 5 key_down || { xdotool mouseup 1; fail "holding AUDITION sounded no note (is the loaded sound selected?)"; }
sleep 0.3
xdotool mouseup 1
wait_for 5 key_back_up || fail "releasing AUDITION did not end the note"

close_and_read_state "$work/state.kvpatch"
"$cli" patch-info "$work/state.kvpatch" > "$work/state.json"
python3 - "$work/state.json" <<'PY'
import json, sys
program = json.load(open(sys.argv[1]))["program"]
if program != 41:
    sys.exit("FAIL: program %d, expected 41 (Binary Totem) loaded by the double-click" % program)
PY
echo "browser window test passed"
