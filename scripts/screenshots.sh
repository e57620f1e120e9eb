#!/usr/bin/env bash
# Regenerates the editor screenshots in docs/ (one per page) with kelvane-cli snapshot.
# Usage: scripts/screenshots.sh [BUILD_DIR]   (default build-test; needs xvfb-run)
set -euo pipefail
cd "$(dirname "$0")/.."
cli="${1:-build-test}/kelvane-cli"
for page in SOUND MOVEMENT DESIGN MOD EFFECTS MELODY BROWSER; do
    xvfb-run -a "$cli" snapshot --page "$page" --out "docs/editor-${page,,}.png" > /dev/null
done
