#!/usr/bin/env bash
# Installs the dependencies, builds Release, installs the VST3 into ~/.vst3 and the LV2
# into ~/.lv2, then renders a short demo through the installed VST3 bundle.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DKELVANE_TESTS=OFF
cmake --build build-release -j"$(nproc)"

artefacts=build-release/Kelvane_artefacts/Release
mkdir -p ~/.vst3 ~/.lv2
rm -rf ~/.vst3/Kelvane.vst3 ~/.lv2/Kelvane.lv2
cp -r "$artefacts/VST3/Kelvane.vst3" ~/.vst3/
cp -r "$artefacts/LV2/Kelvane.lv2" ~/.lv2/
echo "installed: ~/.vst3/Kelvane.vst3 ~/.lv2/Kelvane.lv2 (standalone: $artefacts/Standalone/Kelvane)"

demo="$PWD/kelvane-demo.wav"
summary=$(build-release/kelvane-cli render --plugin ~/.vst3/Kelvane.vst3 --out "$demo" \
    --notes "0:45:110:0.4,0.5:52:100:0.4,1:57:110:0.4,1.5:60:100:0.9" --seconds 4)
peak=$(printf '%s' "$summary" | sed -E 's/.*"peak":([^,]*).*/\1/')
echo "demo: $demo"
echo "peak: $peak"
