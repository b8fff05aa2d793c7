#!/usr/bin/env bash
# Sets up the machine, builds everything in Release and the Debian package, says where
# the bundles are, renders the demo with the render tool (no arguments) into
# build/drovane-demo and ends with the package's path.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/setup.sh
cmake -S . -B build -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build build -j "$(nproc)"
cpack --config build/CPackConfig.cmake -B build > build/cpack.log || { cat build/cpack.log; exit 1; }
package=$(sed -n 's/^CPack: - package: \(.*\) generated\.$/\1/p' build/cpack.log)

echo "Plug-in bundles:"
find build -path '*_artefacts/Release/*' \( -name '*.vst3' -o -name '*.lv2' -o -name '*.component' \) -prune -print | sort
find build -path '*_artefacts/Release/Standalone/*' -type f -perm -u+x -print | sort

# The build's own demo, made anew (the demo replaces only files it wrote there itself).
(cd build && rm -rf drovane-demo && ./tools/drovane-render)

echo "Debian package: $package"
echo "install it with: apt install $package"
