#!/usr/bin/env bash
# Both LV2 bundles in jalv on a private JACK server with the dummy driver (no sound
# card, local sockets only): a looping MIDI sequence plays into Ostrevo, whose MIDI
# output feeds Velloran and a MIDI monitor. Each jalv runs for a few seconds and must
# exit cleanly by itself, without errors, while Ostrevo's output carries the notes.
# Then Velloran alone, in Transport mode with a pad from its saved state, while JACK's
# transport rolls: jalv sends the position only when the transport changes, and the pad
# must sound all the same.
# usage: jalv_check.sh <Ostrevo bundle> <Ostrevo URI> <Velloran bundle> <Velloran URI> <session_state>
set -euo pipefail
ostrevo=$2 velloran=$4 session_state=$5
lv2_path=$(dirname "$1"):$(dirname "$3")
run_seconds=5

work=$(mktemp -d "${TMPDIR:-/tmp}/drovane-jalv.XXXXXX")
pids=()
# Clients first, by SIGINT so that they close; a server stopped under open clients
# leaves its entry in JACK's shared registry, which holds only a few servers.
cleanup() {
    for pid in "${pids[@]}"; do kill -INT "$pid" 2> /dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2> /dev/null || true; done
    [ -z "${server:-}" ] || { kill "$server" 2> /dev/null || true; wait "$server" 2> /dev/null || true; }
    rm -rf "$work"
}
trap cleanup EXIT

# One server name per build folder: a run that was cut short leaves an entry that the
# next run of the same folder takes over, and other folders never collide with it.
export LV2_PATH=$lv2_path JACK_NO_START_SERVER=1
JACK_DEFAULT_SERVER=drovane-$(pwd | cksum | cut -d' ' -f1)
export JACK_DEFAULT_SERVER
# Clients get 5 s to connect (JACK's default is 0.5 s), so a loaded machine is not refused.
jackd -n "$JACK_DEFAULT_SERVER" -r -t 5000 -d dummy -r 48000 -p 1024 > "$work/jackd.log" 2>&1 &
server=$!
timeout 10 jack_wait -w > /dev/null 2>&1 || { cat "$work/jackd.log"; echo "JACK did not start"; exit 1; }

# jalv runs until its console input ends: that input is a sleep of the run time.
jalv -x -n ostrevo "$ostrevo" < <(sleep "$run_seconds") > "$work/ostrevo.log" 2>&1 &
ostrevo_pid=$!; pids+=($ostrevo_pid)
jalv -x -n velloran "$velloran" < <(sleep "$run_seconds") > "$work/velloran.log" 2>&1 &
velloran_pid=$!; pids+=($velloran_pid)

wait_port() {
    for _ in $(seq 50); do jack_lsp 2> /dev/null | grep -qxF "$1" && return; sleep 0.1; done
    echo "no JACK port $1"; exit 1
}
# Two notes a second at 48 kHz: C4 then E4, each held a quarter of a second.
jack_midiseq sequence 48000 0 60 12000 24000 64 12000 > /dev/null 2>&1 &
pids+=($!)
jack_midi_dump > "$work/monitor.log" 2>&1 &
pids+=($!)
for port in ostrevo:in ostrevo:out velloran:in sequence:out midi-monitor:input; do wait_port $port; done
jack_connect sequence:out ostrevo:in
jack_connect ostrevo:out velloran:in
jack_connect ostrevo:out midi-monitor:input

status=0
for name in ostrevo velloran; do
    pid_var=${name}_pid
    if ! timeout $((run_seconds + 10)) tail --pid="${!pid_var}" -f /dev/null; then
        echo "jalv ($name) did not exit by itself"; status=1
    elif ! wait "${!pid_var}"; then
        echo "jalv ($name) exited with an error"; status=1
    fi
    if grep -qi 'error\|fail' "$work/$name.log"; then
        echo "jalv ($name) reported:"; cat "$work/$name.log"; status=1
    fi
done
notes=$(grep -c 'note on' "$work/monitor.log" || true)
echo "MIDI notes passed through Ostrevo: $notes"
[ "$notes" -ge 2 ] || { cat "$work/monitor.log" | head -20; echo "no notes came out of Ostrevo"; status=1; }
[ "$status" -eq 0 ] && echo "both LV2 bundles ran in jalv for $run_seconds s with MIDI in and exited cleanly"
[ "$status" -eq 0 ] || exit "$status"

# jalv takes a JUCE plug-in's settings from a saved state only: a folder as jalv saves one.
sox -n -r 48000 -c 2 -b 16 "$work/c.wav" synth 4 sine 261.63 gain -6
mkdir "$work/state"
text=$("$session_state" lv2 new "file0=$work/c.wav" playbackMode=1 fade=0.1 volume=1)
cat > "$work/state/manifest.ttl" <<TTL
@prefix lv2: <http://lv2plug.in/ns/lv2core#> .
@prefix pset: <http://lv2plug.in/ns/ext/presets#> .
@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .
<state.ttl> a pset:Preset ; lv2:appliesTo <$velloran> ; rdfs:seeAlso <state.ttl> .
TTL
cat > "$work/state/state.ttl" <<TTL
@prefix lv2: <http://lv2plug.in/ns/lv2core#> .
@prefix pset: <http://lv2plug.in/ns/ext/presets#> .
@prefix state: <http://lv2plug.in/ns/ext/state#> .
<> a pset:Preset ; lv2:appliesTo <$velloran> ; state:state [ <$velloran:StateString> "$text" ] .
TTL
echo play | jack_transport > /dev/null 2>&1
jalv -x -n transport -l "$work/state" "$velloran" < <(sleep 10) > "$work/transport.log" 2>&1 &
pids+=($!)
wait_port transport:audio_out_1
jack_rec -f "$work/transport.wav" -d 3 -b 16 transport:audio_out_1 > "$work/jack_rec.log" 2>&1 &
recorder=$!; pids+=($recorder)
for _ in $(seq 50); do jack_lsp 2> /dev/null | grep -qxF jackrec:input1 && break; sleep 0.1; done
timeout 30 tail --pid="$recorder" -f /dev/null || { echo "jack_rec did not finish"; exit 1; }
level=$(sox "$work/transport.wav" -n stats 2>&1 | awk '/^RMS lev dB/ { print $4 }')
echo "Velloran in Transport mode with JACK's transport rolling: RMS $level dB"
awk -v l="$level" 'BEGIN { exit !(l != "-inf" && l + 0 > -40) }' || { cat "$work/transport.log"; echo "Velloran stayed silent while the transport rolled"; exit 1; }
