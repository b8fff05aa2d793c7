#!/usr/bin/env bash
# Sets up the machine, builds everything in Release, says where the bundles are and
# renders the demo with the render tool (no arguments) into build/drovane-demo.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/setup.sh
cmake -S . -B build -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build build -j "$(nproc)"

echo "Plug-in bundles:"
find build -path '*_artefacts/Release/*' \( -name '*.vst3' -o -name '*.lv2' -o -name '*.component' \) -prune -print | sort
find build -path '*_artefacts/Release/Standalone/*' -type f -perm -u+x -print | sort

cd build
./tools/drovane-render
