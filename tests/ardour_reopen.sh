#!/usr/bin/env bash
# Ardour's session reopen, headless, for the VST3 and the LV2 build of the plug-in.
#
# In a first ardour7-lua process (backend "None (Dummy)"): a new session with Kelvane on a MIDI
# track, fed three notes by a small Lua DSP script; factory program 3 chosen from the host's
# preset list; Cutoff and Resonance edited through their automation controls; the edited sound
# exported; the session saved. A second process reopens the session and exports again. The two
# exports must match (the difference stays 40 dB below the signal): a host that loses the
# edits on reopening plays the unedited preset instead.
#
#   tests/ardour_reopen.sh [build dir]      (default build-test; needs Debian's ardour and python3)
#
# Ardour is not one of the project's dependencies; without ardour7-lua the script exits 77
# (skipped). It works in a private HOME, so the user's Ardour settings and plug-in caches stay
# untouched. Ardour keys its plug-in scan cache by whole seconds of the bundle's time stamp: the
# bundles are copied, a second passes, then the VST3 is scanned with ardour-vst3-scanner.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-$here/../build-test}")
artefacts="$build/Kelvane_artefacts/RelWithDebInfo"
[ -d "$artefacts" ] || artefacts=$(dirname "$(find "$build/Kelvane_artefacts" -maxdepth 2 -name VST3 -type d | head -n 1)")

if ! command -v ardour7-lua > /dev/null; then
    echo "ardour7-lua not installed: skipped"
    exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$here/ardour/private_home.sh"
mkdir -p "$config/scripts"
cp "$here/ardour/notes.lua" "$config/scripts/kelvane_reopen_notes.lua"

failed=0
for format in "${formats[@]}"; do
    case $format in
        VST3) preset="VST3-P:ABCDEF019182FAEB4B766C6E4B76736E:0003" ;;
        LV2) preset="https://kelvane.dev/plugins/kelvane:preset4" ;;
    esac
    export KV_FORMAT=$format KV_PRESET=$preset KV_SESSION="$work/$format/session" KV_OUT="$work/$format/out"
    mkdir -p "$KV_OUT"
    (cd "$work" && ardour7-lua "$here/ardour/create.lua") > "$work/$format-create.log" 2>&1 || { cat "$work/$format-create.log"; failed=1; continue; }
    (cd "$work" && ardour7-lua "$here/ardour/reopen.lua") > "$work/$format-reopen.log" 2>&1 || { cat "$work/$format-reopen.log"; failed=1; continue; }
    if python3 "$here/ardour/compare.py" "$KV_OUT/before.wav" "$KV_OUT/after.wav"; then
        echo "$format: the reopened session sounds as saved"
    else
        echo "$format: the reopened session sounds different"
        failed=1
    fi
done
exit $failed
