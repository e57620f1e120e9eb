#!/bin/sh
# Fails when the shared module has undefined symbols that no linked library provides:
# such a module builds fine but a host cannot load it.
set -u
module="$1"
[ -f "$module" ] || { echo "missing module: $module"; exit 1; }
out=$(ldd -r "$module" 2>&1)
if printf '%s\n' "$out" | grep -E 'undefined symbol|not found'; then
    echo "unresolved symbols in $module"
    exit 1
fi
echo "ok: $module resolves"
