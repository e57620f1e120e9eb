#!/usr/bin/env bash
# Installs the peer synthesizers that scripts/bench.sh compares Kelvane against, as LV2
# plug-ins: synthv1 (default patch) and "ACE Reasonable Synth" from Ardour's LV2 bundle.
# Only the benchmark needs them; the build and the tests do not. Safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

packages=(synthv1-lv2 ardour-lv2-plugins valgrind)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get -o DPkg::Lock::Timeout=900 update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}"
