#!/usr/bin/env bash
# Installs what Kelvane needs to build and test on Debian 12. Safe to run again.
set -euo pipefail

packages=(
    build-essential cmake pkg-config ccache
    juce-modules-source          # JUCE 7.0.5 modules, CMake package and the VST3 SDK
    libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxrandr-dev
    libxinerama-dev libxcursor-dev libxcomposite-dev libgl-dev
    libgtest-dev libbenchmark-dev
    xvfb xauth fonts-dejavu-core # editor code needs a display, even in tests
    xdotool x11-apps imagemagick python3 # the Standalone window test: input events, screenshots
    qemu-user                    # the engine tests again on an emulated processor without AVX2
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
