#!/usr/bin/env bash
# Both LV2 bundles in jalv, a host without a window, on a display of the check's own
# that then goes away: the plug-ins' framework connects to the display as it loads, and
# when the X server ends the host must go on playing, without spinning, and exit cleanly
# when it is told to.
# usage: display_loss_check.sh <Ostrevo bundle> <Ostrevo URI> <Velloran bundle> <Velloran URI>
set -euo pipefail
ostrevo=$2 velloran=$4
lv2_path=$(dirname "$1"):$(dirname "$3")
# Loading both bundles beside other host checks can take many seconds on two cores; the
# ports are awaited up to port_seconds, well inside the hosts' run.
watch_seconds=3 port_seconds=40 run_seconds=60

work=$(mktemp -d "${TMPDIR:-/tmp}/drovane-display-loss.XXXXXX")
pids=() display_pid="" server=""
cleanup() {
    for pid in "${pids[@]}"; do kill -INT "$pid" 2> /dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2> /dev/null || true; done
    for pid in $server $display_pid; do kill "$pid" 2> /dev/null || true; wait "$pid" 2> /dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3> "$work/display" > "$work/xvfb.log" 2>&1 &
display_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { cat "$work/xvfb.log"; echo "Xvfb did not start"; exit 1; }
export DISPLAY=:$(cat "$work/display")

export LV2_PATH=$lv2_path JACK_NO_START_SERVER=1
JACK_DEFAULT_SERVER=drovane-display-$(pwd | cksum | cut -d' ' -f1)
export JACK_DEFAULT_SERVER
jackd -n "$JACK_DEFAULT_SERVER" -r -t 5000 -d dummy -r 48000 -p 1024 > "$work/jackd.log" 2>&1 &
server=$!
timeout 30 jack_wait -w > /dev/null 2>&1 || { cat "$work/jackd.log"; echo "JACK did not start"; exit 1; }

# Each jalv runs until its console input ends, long enough for the check to watch it.
declare -A host
for name in ostrevo velloran; do
    jalv -x -n "$name" "${!name}" < <(sleep "$run_seconds") > "$work/$name.log" 2>&1 &
    host[$name]=$!; pids+=($!)
done
for port in ostrevo:out velloran:audio_out_1; do
    for _ in $(seq $((port_seconds * 10))); do jack_lsp 2> /dev/null | grep -qxF "$port" && break; sleep 0.1; done
    jack_lsp 2> /dev/null | grep -qxF "$port" || { cat "$work"/*.log; echo "no JACK port $port"; exit 1; }
done

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
declare -A ticks_before
for name in ostrevo velloran; do ticks_before[$name]=$(cpu_ticks "${host[$name]}"); done

kill "$display_pid"; wait "$display_pid" 2> /dev/null || true; display_pid=""
echo "the X server of $DISPLAY has ended"
for _ in $(seq $((watch_seconds * 10))); do
    for name in ostrevo velloran; do
        kill -0 "${host[$name]}" 2> /dev/null || { cat "$work/$name.log"; echo "jalv ($name) ended with the X server"; exit 1; }
    done
    sleep 0.1
done

status=0
ticks_per_second=$(getconf CLK_TCK)
for name in ostrevo velloran; do
    used=$(( $(cpu_ticks "${host[$name]}") - ${ticks_before[$name]} ))
    echo "jalv ($name) alive $watch_seconds s after the X server ended, $((100 * used / ticks_per_second / watch_seconds)) % of a core meanwhile"
    [ $((used * 2)) -lt $((ticks_per_second * watch_seconds)) ] || { echo "jalv ($name) spins without its display"; status=1; }
done
for name in ostrevo velloran; do
    if ! timeout $((run_seconds + 10)) tail --pid="${host[$name]}" -f /dev/null; then
        echo "jalv ($name) did not exit when its input ended"; status=1
    elif ! wait "${host[$name]}"; then
        cat "$work/$name.log"; echo "jalv ($name) exited with an error"; status=1
    fi
done
[ "$status" -eq 0 ] && echo "both LV2 bundles outlived their X server in jalv and exited cleanly"
exit "$status"
