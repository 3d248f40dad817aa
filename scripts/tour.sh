#!/usr/bin/env bash
# Builds the plug-in and the stand-in host, then runs the demo tour into out/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)" --target orvanta-host orvanta
[ -n "${DISPLAY:-}" ] || export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
mkdir -p out
./build/bin/orvanta-host --tour out
