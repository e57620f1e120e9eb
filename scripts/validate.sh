#!/usr/bin/env bash
# Runs the outside plug-in validators on the built VST3 bundle:
#   pluginval at strictness 10 in its default test order, then in random order with
#   several seeds, each repeated three times; Steinberg's VST3 validator in normal and
#   extensive mode. The validators are not part of this project: build them yourself and
#   pass their paths (pluginval from Tracktion's repository, tag v1.0.3, against Debian's
#   JUCE with FLAC and Ogg Vorbis off; the validator target of Steinberg's vst3sdk).
#
#   scripts/validate.sh --pluginval PATH --vst3-validator PATH [bundle]
#
# The bundle defaults to the RelWithDebInfo build of scripts/test.sh. Every run is
# logged under build-validate/; the script exits non-zero if any run failed.
set -uo pipefail
cd "$(dirname "$0")/.."

pluginval="" validator=""
bundle="build-test/Kelvane_artefacts/RelWithDebInfo/VST3/Kelvane.vst3"
seeds=(777 1 42 99)
while [ $# -gt 0 ]; do
    case "$1" in
        --pluginval) pluginval="$2"; shift 2 ;;
        --vst3-validator) validator="$2"; shift 2 ;;
        -h|--help) sed -n '2,13p' "$0"; exit 0 ;;
        -*) echo "unknown option: $1" >&2; exit 2 ;;
        *) bundle="$1"; shift ;;
    esac
done
if [ -z "$pluginval" ] || [ -z "$validator" ]; then
    echo "usage: $0 --pluginval PATH --vst3-validator PATH [bundle]" >&2
    exit 2
fi
for tool in "$pluginval" "$validator"; do
    [ -x "$tool" ] || { echo "not an executable: $tool" >&2; exit 2; }
done
[ -d "$bundle" ] || { echo "no VST3 bundle at $bundle" >&2; exit 2; }
bundle=$(realpath "$bundle")

logs=build-validate
mkdir -p "$logs"
failed=0
run() {
    local name=$1; shift
    echo "== $name: $*"
    if "$@" > "$logs/$name.log" 2>&1; then
        echo "   passed ($logs/$name.log)"
    else
        echo "   FAILED ($logs/$name.log)"; tail -n 20 "$logs/$name.log"; failed=1
    fi
}

# pluginval opens the editor: it needs a display.
display=()
[ -n "${DISPLAY:-}" ] || display=(xvfb-run -a)

run pluginval-default "${display[@]}" "$pluginval" --strictness-level 10 --output-dir "$logs" --validate "$bundle"
for seed in "${seeds[@]}"; do
    run "pluginval-random-$seed" "${display[@]}" "$pluginval" --strictness-level 10 --randomise --random-seed "$seed" --repeat 3 \
        --output-dir "$logs" --validate "$bundle"
done
run vst3-validator "$validator" "$bundle"
run vst3-validator-extensive "$validator" -e "$bundle"

[ "$failed" -eq 0 ] && echo "all validator runs passed"
exit "$failed"
