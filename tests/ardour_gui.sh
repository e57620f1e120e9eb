#!/usr/bin/env bash
# The plug-in's editor inside Ardour's real window, as a user meets it, for the VST3 and (when
# built) the LV2 bundle.
#
# A session with Kelvane alone on a MIDI track is made headless with ardour7-lua, then opened
# in Ardour's GUI (/usr/bin/ardour) on a private Xvfb display with the openbox window manager.
# In the mixer the plug-in's entry is double-clicked, and the script checks, with real input
# events and screenshots:
#   open     the plug-in's own editor opens (not Ardour's generic controls) at 75 % (840 x 660,
#            fitted to the 1600 x 1000 screen) with the SOUND page lit
#   size     SIZE / 90% and 75% from the editor's own menu resize Ardour's window with it
#            (the LV2 window only grows: the shrink is reported)
#   resize   the window dragged to 1120 x 880 (plus Ardour's toolbar) shows the canvas at 100 %;
#            at the end, a window of the wrong aspect (1000 wide) is reported
#   pages    a click on each of the seven page buttons lights it (DESIGN last: SOUND dark)
#   keyboard a held key on the on-screen keyboard sounds: the editor's level meter moves
#   reopen   closing the window through the window manager and double-clicking the entry
#            again brings the editor back (the VST3 view as it was left, a new LV2 UI)
#   close    Session > Close with the editor open leaves Ardour running (its session dialog
#            shows); Ardour then quits on request
#
#   tests/ardour_gui.sh OUT_DIR [build dir]      (default build dir: build-test)
#
# Screenshots go to OUT_DIR/<format>-<step>.png, Ardour's output to OUT_DIR/<format>-ardour.log.
# Exit 0 when every check passed, 1 when one failed, 77 (skipped) without Ardour, Xvfb, openbox,
# wmctrl, xdotool or ImageMagick. Not part of the test suite: Ardour is not one of the project's
# dependencies. Works in a private HOME; the user's Ardour settings and caches stay untouched.
#
# What Ardour 7.3 needs to open a session without asking anything (all in the private HOME):
# ~/.config/ardour7/.a7 marks the first-run wizard as done; `config` un-hides the "None (Dummy)"
# backend, asks for the engine to start on its own, and holds the engine state the Audio/MIDI
# Setup dialog would otherwise ask for (Dummy, device "Silence", 48 kHz); the session is given
# as the path of its .ardour file (a folder name brings up the session dialog).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ $# -ge 1 ] || { echo "usage: $0 OUT_DIR [build dir]" >&2; exit 2; }
mkdir -p "$1" && out=$(realpath "$1")
build=$(realpath "${2:-$here/../build-test}")
artefacts="$build/Kelvane_artefacts/RelWithDebInfo"
[ -d "$artefacts" ] || artefacts=$(dirname "$(find "$build/Kelvane_artefacts" -maxdepth 2 -name VST3 -type d | head -n 1)")
[ -d "$artefacts/VST3/Kelvane.vst3" ] || { echo "no VST3 bundle under $build" >&2; exit 2; }

for tool in /usr/bin/ardour ardour7-lua Xvfb openbox wmctrl xdotool xwininfo xwd convert; do
    if ! command -v "$tool" > /dev/null; then
        echo "$tool not installed: skipped"
        exit 77
    fi
done

work=$(mktemp -d)
xvfb_pid="" wm_pid="" ardour_pid="" EW=0 EH=0 EX=0 EY=0 pwin=""
cleanup() {
    for pid in "$ardour_pid" "$wm_pid" "$xvfb_pid"; do
        [ -n "$pid" ] && kill "$pid" 2> /dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT

failed=0
say() { echo "$format $*"; }
check() { # NAME COMMAND...: runs the check and reports it
    local name=$1; shift
    if "$@"; then say "$name: ok"; else say "$name: FAILED"; failed=1; fi
}
wait_for() { # SECONDS COMMAND...
    local deadline=$((SECONDS + $1)); shift
    until "$@"; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.2
    done
}
shot() { xwd -root -silent | convert xwd:- "$out/$format-$1.png"; }

Xvfb -displayfd 4 -screen 0 1600x1000x24 -noreset -nolisten tcp 4> "$work/display" 2> "$work/xvfb.log" &
xvfb_pid=$!
wait_for 10 test -s "$work/display" || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")"
openbox > "$work/openbox.log" 2>&1 &
wm_pid=$!
wait_for 10 wmctrl -m > /dev/null 2>&1 || { echo "openbox did not start" >&2; exit 1; }

source "$here/ardour/private_home.sh"
touch "$config/.a7"
cp "$here/ardour/gui_config.xml" "$config/config"

# The plug-in window and, inside it, the editor's own X window: the deepest one of at least
# 300 pixels (the LV2 UI sits one window deeper than the VST3 view, inside suil's wrapper).
plugin_window() { pwin=$(xdotool search --onlyvisible --name '^Synth: Kelvane' 2> /dev/null | head -1) && [ -n "$pwin" ]; }
no_plugin_window() { ! plugin_window; }
# Sets EX EY EW EH: the editor's position on the screen and its size.
editor_geometry() {
    plugin_window || return 1
    read -r EW EH EX EY < <(xwininfo -id "$pwin" -tree | awk '
        $0 ~ /^ +0x/ && match($0, /[0-9]+x[0-9]+[+-][0-9]+[+-][0-9]+ +[+-][0-9]+[+-][0-9]+/) {
            split(substr($0, RSTART, RLENGTH), p, /[x+ ]+/)
            if (p[1] >= 300) line = p[1] " " p[2] " " p[5] " " p[6]
        }
        END { if (line == "") exit 1; print line }') && [ -n "${EW:-}" ]
}
editor_size_is() { editor_geometry && [ "$EW" -eq "$1" ] && [ "$EH" -eq "$2" ]; }
# Screen point of a canvas point, at the editor's current scale. In a window of another aspect
# the VST3 editor fills the window and leaves a strip below the canvas; JUCE's LV2 wrapper
# keeps the editor at the canvas aspect and centres it in the window.
at() {
    awk -v x="$1" -v y="$2" -v w="$EW" -v h="$EH" -v ox="$EX" -v oy="$EY" -v centred=$([ "$format" = LV2 ] && echo 1 || echo 0) \
        'BEGIN {
            s = w / 1120; if (h / 880 < s) s = h / 880
            if (centred) { ox += (w - 1120 * s) / 2; oy += (h - 880 * s) / 2 }
            printf "%d %d", ox + x * s, oy + y * s
        }'
}
pixel() {
    local p
    [ "$EW" -gt 0 ] || return 1
    p=$(at "$1" "$2")
    xwd -root -silent | convert xwd:- -crop "1x1+${p% *}+${p#* }" -depth 8 txt:- | grep -o -m1 '#[0-9A-F]\{6\}'
}
# The lime accent: a lit page button, the level meter's bar.
lit() {
    local c; c=$(pixel "$@")
    [ $((16#${c:3:2})) -gt 200 ] && [ $((16#${c:5:2})) -lt 160 ] && [ $((16#${c:1:2})) -lt $((16#${c:3:2})) ]
}
not_lit() { ! lit "$@"; }
# How many screen pixels of the level meter's bar (canvas 867, 58, 225 x 5) are lit.
meter_width() {
    local a b
    [ "$EW" -gt 0 ] || return 1
    a=$(at 867 60) b=$(at 1092 60)
    xwd -root -silent | convert xwd:- -crop "$((${b% *} - ${a% *}))x1+${a% *}+${a#* }" -depth 8 txt:- |
        awk -F'[(),: ]+' 'NR > 1 && $4 > 200 && $5 < 160 && $3 < $4 { n++ } END { print n + 0 }'
}
meter_moves() { [ "$(meter_width)" -gt 0 ]; }
meter_quiet() { [ "$(meter_width)" -eq 0 ]; }
click_canvas() { xdotool mousemove $(at "$1" "$2") click 1; }
# The mixer strip's entry of the plug-in: the first pixel of an instrument entry's dark red
# (105, 49, 49 in Ardour's default theme), a little inside its corner.
entry_point() {
    { xwd -root -silent | convert xwd:- -depth 8 txt:- || true; } | awk -F'[(),: ]+' '
        NR > 1 && $3 > 85 && $3 < 125 && $3 - $4 > 40 && $4 > 35 && $4 < 65 && $5 > 35 && $5 < 65 && $4 - $5 < 6 && $5 - $4 < 6 {
            print $1 + 25, $2 + 6; exit
        }'
}
open_editor() {
    local p
    p=$(entry_point) && [ -n "$p" ] || return 1
    echo "double-click at $p" >> "$out/$format-steps.log"
    xdotool mousemove ${p% *} ${p#* } click --repeat 2 --delay 80 1
    wait_for 20 editor_geometry
}
ardour_alive() { kill -0 "$ardour_pid" 2> /dev/null; }
session_dialog() { xdotool search --onlyvisible --name '^Session Setup$' > /dev/null 2>&1; }

for format in "${formats[@]}"; do
    session="$work/$format"
    if ! KV_FORMAT=$format KV_SESSION="$session" ardour7-lua "$here/ardour/gui_session.lua" > "$out/$format-create.log" 2>&1; then
        say "session: FAILED (see $out/$format-create.log)"; failed=1; continue
    fi
    /usr/bin/ardour -n -a "$session/kelvane-gui.ardour" > "$out/$format-ardour.log" 2>&1 &
    ardour_pid=$!
    main_window() { xdotool search --onlyvisible --name '^kelvane-gui - Ardour$' > /dev/null 2>&1; }
    if ! wait_for 120 main_window; then
        shot start; say "start: FAILED (no session window)"; failed=1; kill "$ardour_pid"; ardour_pid=""; continue
    fi
    sleep 2
    xdotool search --name '^kelvane-gui - Ardour$' windowactivate --sync > /dev/null 2>&1
    xdotool key alt+m
    sleep 2
    shot mixer

    if ! open_editor; then
        shot open; say "open: FAILED"; failed=1; kill "$ardour_pid"; ardour_pid=""; continue
    fi
    say "open: ok"
    sleep 1
    shot open
    check "open at 75 % (840 x 660)" editor_size_is 840 660
    check "own editor, SOUND lit" lit 228 87

    # The size menu opens with the current size ticked and keys step from there (a click on
    # an item of the toolkit's pop-up under xdotool is not taken; keys sent in one burst get
    # lost). Ardour's plug-in window is never narrower than its own toolbar (840 pixels), so
    # SIZE / 60% (672 x 528) cannot shrink it: the step is reported, not checked.
    menu_open() { xdotool search --onlyvisible --name '^menu$' > /dev/null 2>&1; }
    choose_size() { # KEY: one step from the ticked item, then Return
        click_canvas 104 87
        wait_for 5 menu_open || return 1
        sleep 0.5
        xdotool key "$1"
        sleep 0.3
        xdotool key Return
    }
    click_canvas 300 40 # the title: a first click that only brings the window the focus
    sleep 0.5
    check "SIZE / 90% grows Ardour's window" eval 'choose_size Down && wait_for 5 editor_size_is 1008 792'
    shot size-90
    # Ardour hosts the LV2 UI through suil, which only asks for the new size: its window grows
    # but never shrinks on the plug-in's request. There the step is reported.
    if [ "$format" = VST3 ]; then
        check "SIZE / 75% shrinks it again" eval 'choose_size Up && wait_for 5 editor_size_is 840 660'
    else
        choose_size Up
        sleep 2
        editor_geometry
        say "SIZE / 75% after 90 %: window $(xwininfo -id "$pwin" | awk '/Width:|Height:/ { printf "%s ", $2 }')with an editor of $EW x $EH"
    fi
    choose_size Up
    sleep 2
    editor_geometry
    say "SIZE / 60%: window $(xwininfo -id "$pwin" | awk '/Width:|Height:/ { printf "%s ", $2 }')with an editor of $EW x $EH"
    shot size-60

    toolbar=$(xwininfo -id "$pwin" | awk '/Height:/ { print $2 }')
    toolbar=$((toolbar - EH))
    xdotool windowsize "$pwin" 1120 $((880 + toolbar))
    check "window dragged to 100 %" wait_for 5 editor_size_is 1120 880
    check "SOUND lit at 100 %" lit 228 87
    shot resize-100

    # Every page button lights its page (sampled just inside the button's left edge).
    pages=(SOUND ARP-MOTION DESIGN MOD-ENV EFFECTS MELODY-LAB BROWSER)
    for i in 6 5 4 3 1 0 2; do
        x=$((220 + 126 * i + 8))
        click_canvas $((x + 40)) 87
        check "${pages[i]} lit" wait_for 5 lit $x 87
        shot "page-${pages[i]}"
    done
    check "SOUND dark on DESIGN" not_lit 228 87

    check "level meter at rest" meter_quiet
    xdotool mousemove $(at 520 830) mousedown 1
    check "held key on the on-screen keyboard moves the level meter" wait_for 3 meter_moves
    shot keyboard
    xdotool mouseup 1
    check "level meter falls back" wait_for 10 meter_quiet

    wmctrl -i -c "$pwin"
    check "window closes" wait_for 10 no_plugin_window
    check "Ardour alive after closing the window" ardour_alive
    shot closed
    # Ardour hides a closed VST3 window and keeps its view: the editor comes back as it was
    # left, on the DESIGN page. A closed LV2 UI is destroyed: a new editor opens on SOUND.
    check reopen open_editor
    sleep 1
    editor_geometry
    say "reopened at $EW x $EH"
    if [ "$format" = VST3 ]; then
        check "reopened editor still on DESIGN" lit 480 87
    else
        check "reopened editor new, on SOUND" lit 228 87
    fi
    shot reopen

    xdotool windowsize "$pwin" 1000 $((880 + toolbar))
    sleep 2
    editor_geometry
    say "a 1000 x $((880 + toolbar)) window holds an editor of $EW x $EH"
    shot resize-1000

    # Session > Close (the fourth item of the Session menu) with the editor open. The plug-in
    # window stays above Ardour's main window, so it is moved off the menu bar first.
    xdotool windowmove "$pwin" 500 320
    sleep 1
    read -r mx my < <(xwininfo -id "$(xdotool search --onlyvisible --name '^kelvane-gui - Ardour$' | head -1)" |
        awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 } END { print x + 28, y + 11 }')
    xdotool mousemove "$mx" "$my" click 1
    sleep 1
    xdotool key Down Down Down Down Return
    check "session closes, Ardour shows its session dialog" wait_for 20 session_dialog
    check "Ardour alive after closing the session" ardour_alive
    shot session-closed
    kill "$ardour_pid"
    wait "$ardour_pid" 2> /dev/null
    ardour_pid=""
    if grep -E "X Error|BadAtom|BadWindow|BadMatch|JUCE Assertion" "$out/$format-ardour.log"; then
        say "X or JUCE errors in the log: FAILED"; failed=1
    fi
done
exit $failed
