#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test:
#   1. the unit tests (Release build in build/, editors under a virtual display),
#   2. the built bundles in real hosts: Ardour, and jalv on JACK,
#   3. the Debian package (lintian, unpacked into a scratch root) and the standalone
#      apps on a private JACK server,
#   4. the threaded code again under ThreadSanitizer and AddressSanitizer,
#   5. the fuzzers for a bounded time.
# The hosts, the package and the apps come from build/; the sanitizers have build folders of
# their own, the fuzzers share AddressSanitizer's (ccache keeps warm rebuilds short).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
cd "$root"

bash scripts/setup.sh

passed=0
failed=0

# stage <name> <ctest label or -> <build folder> <target> [cmake options...]
stage() {
    local name=$1 label=$2 folder=$3 target=$4
    shift 4
    echo "== $name"
    if cmake -S . -B "$folder" -G Ninja -Wno-dev "$@" > "$folder.configure.log" 2>&1 \
        && cmake --build "$folder" -j "$jobs" --target "$target" \
        && run_ctest "$folder" "$label"; then
        passed=$((passed + 1))
    else
        echo "== $name FAILED"
        failed=$((failed + 1))
    fi
}

# Editor tests open windows, so every stage runs under a virtual display.
run_ctest() {
    local folder=$1 label=$2
    if [ "$label" = "-" ]; then
        (cd "$folder" && xvfb-run -a ctest --output-on-failure -j "$jobs" -LE "sanitized|fuzz|host|package")
    else
        (cd "$folder" && xvfb-run -a ctest --output-on-failure -j "$jobs" -L "$label")
    fi
}

mkdir -p build
stage "unit tests" - build all -DCMAKE_BUILD_TYPE=Release
stage "real hosts" host build all -DCMAKE_BUILD_TYPE=Release
stage "package and standalone apps" package build all -DCMAKE_BUILD_TYPE=Release
stage "thread sanitizer" sanitized build-tsan sanitized_tests -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDROVANE_SANITIZER=thread
# The fuzzers need clang and address checks too, so they share that build folder.
asan_options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DDROVANE_SANITIZER=address -DDROVANE_FUZZ=ON
              -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
stage "address sanitizer" sanitized build-asan sanitized_tests "${asan_options[@]}"
stage "fuzzing" fuzz build-asan fuzz_tests "${asan_options[@]}"

echo "stages: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
