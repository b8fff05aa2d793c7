#!/usr/bin/env bash
# A plug-in in Ardour, headless: a session with one MIDI track holding the plug-in
# (a MIDI effect goes before Ardour's own LV2 synth), parameters set through Ardour's
# controls, exported, saved, reopened and exported again. Passes when both exports
# are audible, the parameter changes reached the plug-in's saved state, and the state
# Ardour saves after reopening the session is the one it saved before.
# usage: ardour_check.sh <effect|instrument> <VST3|LV2> <bundle> <plug-in id> <params>
#   <plug-in id> is the LV2 URI, or the VST3 name; <params> as ardour_session.lua reads them
set -euo pipefail
role=$1 format=$2 bundle=$3 id=$4 params=$5
here=$(cd "$(dirname "$0")" && pwd)
synth=https://community.ardour.org/node/7596   # "ACE Reasonable Synth"
create_attempts=5

work=$(mktemp -d "${TMPDIR:-/tmp}/drovane-ardour.XXXXXX")
trap 'rm -rf "$work"' EXIT

# A private home: Ardour's configuration (the dummy backend shown) and plug-in cache.
export HOME=$work/home
mkdir -p "$HOME/.config/ardour7"
cat > "$HOME/.config/ardour7/config" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour><Config><Option name="hide-dummy-backend" value="0"/></Config></Ardour>
XML

name=$(basename "$bundle"); name=${name%.*}
if [ "$format" = VST3 ]; then
    scan=$(LD_LIBRARY_PATH=/usr/lib/ardour7 timeout 60 /usr/lib/ardour7/ardour-vst3-scanner -f "$bundle" 2>&1 || true)
    # The scanner exits 0 even when it fails; what it prints tells.
    grep -q "Found Plugin: $id" <<< "$scan" || { echo "$scan"; echo "Ardour's VST3 scanner did not find $id"; exit 1; }
    export VST3_PATH
    VST3_PATH=$(dirname "$bundle")
else
    export LV2_PATH
    LV2_PATH=$(dirname "$bundle"):/usr/lib/lv2
fi

export PLUGIN_ID=$id PLUGIN_TYPE=$format PLUGIN_ROLE=$role SYNTH_ID=$synth PARAMS=$params
export SESSION_DIR=$work/session EXPORT_DIR=$work/export EXPORT_SECONDS=8

run_stage() {
    STAGE=$1 EXPORT_NAME=$1 timeout 180 ardour7-lua "$here/ardour_session.lua" > "$work/$1.log" 2>&1 || true
    grep -q "stage $1 done" "$work/$1.log"
}

# Ardour 7.3 now and then aborts while it creates a track, with or without our
# plug-ins; that stage alone is tried again, a bounded number of times.
attempt=1
until run_stage create; do
    cat "$work/create.log"
    [ "$attempt" -lt "$create_attempts" ] || { echo "Ardour could not create the session"; exit 1; }
    echo "Ardour stopped while creating the session (attempt $attempt of $create_attempts); trying again"
    attempt=$((attempt + 1))
    rm -rf "$SESSION_DIR" "$EXPORT_DIR"
done
cp "$SESSION_DIR/check.ardour" "$work/created.ardour"
run_stage reopen || { cat "$work/reopen.log"; echo "Ardour could not reopen the session"; exit 1; }

# The plug-in's own state as a session file holds it: a VST3's bytes are the <chunk>
# of its processor node, an LV2's are a property in the state folder the node names.
plugin_state() {
    local session=$1
    local node
    node=$(awk -v n="name=\"$name\"" '/<Processor / && index($0, n) { p = 1 } p { print } p && /<\/Processor>/ { exit }' "$session")
    if [ "$format" = VST3 ]; then
        sed -n 's:.*<chunk>\(.*\)</chunk>.*:\1:p' <<< "$node"
    else
        local proc_id state_dir
        proc_id=$(sed -n 's/.*<Processor id="\([0-9]*\)".*/\1/p' <<< "$node" | head -1)
        state_dir=$(sed -n 's/.*state-dir="\([^"]*\)".*/\1/p' <<< "$node" | head -1)
        grep -v '^@prefix' "$SESSION_DIR/plugins/$proc_id/$state_dir/state.ttl"
    fi
}

before=$(plugin_state "$SESSION_DIR/before.ardour")
created=$(plugin_state "$work/created.ardour")
reopened=$(plugin_state "$SESSION_DIR/check.ardour")
[ -n "$created" ] || { echo "no saved state of $name in the session"; exit 1; }
[ "$before" != "$created" ] || { echo "the parameter changes did not reach $name's saved state"; exit 1; }
[ "$created" = "$reopened" ] || { echo "$name's state after reopening differs from the state it was saved with"; exit 1; }

rms_db() { sox "$1" -n stats 2>&1 | awk '/^RMS lev dB/ { print $4 }'; }
for take in create reopen; do
    level=$(rms_db "$EXPORT_DIR/$take.wav")
    echo "$take export: RMS $level dB"
    awk -v l="$level" 'BEGIN { exit !(l > -60) }' || { echo "the $take export is silent"; exit 1; }
done
echo "$name ($format) in Ardour: exported, saved, reopened with the same state, exported again"
