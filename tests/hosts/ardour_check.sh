#!/usr/bin/env bash
# A plug-in in Ardour, headless: a session with one MIDI track holding the plug-in
# (a MIDI effect goes before Ardour's own LV2 synth), parameters set through Ardour's
# controls, exported, saved, reopened and exported again.
#   MIDI effect: passes when both exports are audible, the parameter changes reached
#   the plug-in's saved state, and the state saved after reopening is the one saved before.
#   Instrument (Velloran): its pad files reach it through its saved state, put into the
#   saved session as a project made elsewhere would hold it; the session is opened,
#   exported and saved twice. Passes when both exports hold the pads, sample for sample
#   alike, and the state (files and settings) comes back unchanged.
# usage: ardour_check.sh <effect|instrument> <VST3|LV2> <bundle> <plug-in id> <params> [<session_state>]
#   <plug-in id> is the LV2 URI, or the VST3 name; <params> as ardour_session.lua reads them;
#   <session_state> is the tool that edits a saved state (instruments only)
set -euo pipefail
role=$1 format=$2 bundle=$3 id=$4 params=$5 session_state=${6:-}
here=$(cd "$(dirname "$0")" && pwd)
synth=https://community.ardour.org/node/7596   # "ACE Reasonable Synth"

work=$(mktemp -d "${TMPDIR:-/tmp}/drovane-ardour.XXXXXX")
trap 'rm -rf "$work"' EXIT

# A private home: Ardour's configuration (the dummy backend shown) and plug-in cache.
export HOME=$work/home
mkdir -p "$HOME/.config/ardour7"
cat > "$HOME/.config/ardour7/config" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour><Config><Option name="hide-dummy-backend" value="0"/></Config></Ardour>
XML

# A decoy where Ardour looks first: the same plug-in, with a binary that cannot load.
# The check must play the bundle given, as it must beside a copy a user or the package
# installed. LV2 plug-ins are searched in LV2_PATH alone: the bundle's folder and a
# folder holding Ardour's own synth only.
decoy=$HOME/.${format,,}/$(basename "$bundle")
mkdir -p "$decoy"
cp -r "$bundle/." "$decoy"
find "$decoy" -name '*.so' -exec sh -c 'echo "not a shared object" > "$1"' sh {} \;
mkdir "$work/lv2"
ln -s /usr/lib/lv2/reasonablesynth.lv2 "$work/lv2/"

name=$(basename "$bundle"); name=${name%.*}
if [ "$format" = VST3 ]; then
    scan=$(LD_LIBRARY_PATH=/usr/lib/ardour7 timeout 60 /usr/lib/ardour7/ardour-vst3-scanner -f "$bundle" 2>&1 || true)
    # The scanner exits 0 even when it fails; what it prints tells.
    grep -q "Found Plugin: $id" <<< "$scan" || { echo "$scan"; echo "Ardour's VST3 scanner did not find $id"; exit 1; }
    export VST3_PATH
    VST3_PATH=$(dirname "$bundle")
else
    export LV2_PATH
    LV2_PATH=$(dirname "$bundle"):$work/lv2
fi

export PLUGIN_ID=$id PLUGIN_TYPE=$format PLUGIN_ROLE=$role SYNTH_ID=$synth PARAMS=$params
export SESSION_DIR=$work/session EXPORT_DIR=$work/export EXPORT_SECONDS=8

# Ardour 7.3 aborts now and then, with or without our plug-ins: while it creates a track
# ("Port already exists", then "basic_string: construction from null is not valid") and
# while it closes a session it has reopened and exported (heap corruption, seen with only
# its own synth on the track). A stage that ends by a signal is run again, alone, from
# the session as it was before the stage (a fresh copy, or for "create" no folder at all)
# and the dummy backend under a new name, at most stage_attempts times in all; a stage
# whose checks fail is not. Under load Ardour aborted 4 of 5 track creations with only
# its own synth: ten attempts outlast that.
stage_attempts=10
run_stage() {
    local stage=$1 attempt=1 status
    rm -rf "$work/before-stage"
    [ ! -d "$SESSION_DIR" ] || cp -a "$SESSION_DIR" "$work/before-stage"
    while :; do
        status=0
        STAGE=$stage BACKEND_NAME=drovane-$stage-$attempt timeout 180 ardour7-lua "$here/ardour_session.lua" > "$work/$stage.log" 2>&1 || status=$?
        grep -q "stage $stage done" "$work/$stage.log" && return 0
        if [ "$status" -le 128 ] || [ "$status" -eq 124 ] || [ "$attempt" -ge "$stage_attempts" ]; then
            cat "$work/$stage.log"
            echo "Ardour failed in stage $stage (exit status $status, attempt $attempt)"
            return 1
        fi
        echo "Ardour aborted in stage $stage (exit status $status, attempt $attempt of $stage_attempts); running it again"
        attempt=$((attempt + 1))
        rm -rf "$SESSION_DIR" "$EXPORT_DIR/$stage.wav"
        [ ! -d "$work/before-stage" ] || cp -a "$work/before-stage" "$SESSION_DIR"
    done
}

run_stage create || exit 1
cp "$SESSION_DIR/check.ardour" "$work/created.ardour"

# The plug-in's own state as a session file holds it: a VST3's bytes are the <chunk>
# of its processor node, an LV2's are a property in the state folder the node names.
state_file() {   # <session file> -> the file that holds the state text
    local node proc_id state_dir
    node=$(awk -v n="name=\"$name\"" '/<Processor / && index($0, n) { p = 1 } p { print } p && /<\/Processor>/ { exit }' "$1")
    if [ "$format" = VST3 ]; then
        echo "$1"
    else
        proc_id=$(sed -n 's/.*<Processor id="\([0-9]*\)".*/\1/p' <<< "$node" | head -1)
        state_dir=$(sed -n 's/.*state-dir="\([^"]*\)".*/\1/p' <<< "$node" | head -1)
        echo "$SESSION_DIR/plugins/$proc_id/$state_dir/state.ttl"
    fi
}
plugin_state() {   # <session file> -> the state text
    local file
    file=$(state_file "$1")
    if [ "$format" = VST3 ]; then
        awk -v n="name=\"$name\"" '/<Processor / && index($0, n) { p = 1 } p && /<chunk>/ { print; exit }' "$file" \
            | sed 's:.*<chunk>\(.*\)</chunk>.*:\1:'
    else
        sed -n 's/.*StateString> "\([^"]*\)".*/\1/p' "$file"
    fi
}

rms_db() { sox "$1" -n stats 2>&1 | awk '/^RMS lev dB/ { print $4 }'; }
check_audible() {
    local level
    level=$(rms_db "$EXPORT_DIR/$1.wav")
    echo "$1 export: RMS $level dB"
    awk -v l="$level" 'BEGIN { exit !(l != "-inf" && l + 0 > -60) }' || { echo "the $1 export is silent"; exit 1; }
}

before=$(plugin_state "$SESSION_DIR/before.ardour")
created=$(plugin_state "$work/created.ardour")
[ -n "$created" ] || { echo "no saved state of $name in the session"; exit 1; }
[ "$before" != "$created" ] || { echo "the parameter changes did not reach $name's saved state"; exit 1; }

if [ "$role" = effect ]; then
    run_stage reopen || exit 1
    reopened=$(plugin_state "$SESSION_DIR/check.ardour")
    [ "$created" = "$reopened" ] || { echo "$name's state after reopening differs from the state it was saved with"; exit 1; }
    check_audible create
    check_audible reopen
    echo "$name ($format) in Ardour: exported, saved, reopened with the same state, exported again"
    exit 0
fi

# Velloran: two pad files, C and G, in the state the session holds; key G selected.
sox -n -r 44100 -c 2 -b 24 "$work/c.wav" synth 6 sine 261.63 sine 392.0 gain -6
sox -n -r 48000 -c 2 -b 24 "$work/g.flac" synth 5 sine 196.0 sine 293.66 gain -6
file=$(state_file "$SESSION_DIR/check.ardour")
edited=$("$session_state" "${format,,}" "$created" "file0=$work/c.wav" "file7=$work/g.flac" selectedKey=7)
sed -i "s|$created|$edited|" "$file"

run_stage reopen || exit 1
first=$(plugin_state "$SESSION_DIR/check.ardour")
run_stage again || exit 1
second=$(plugin_state "$SESSION_DIR/check.ardour")
saved=$("$session_state" "${format,,}" "$second")
grep -qF "file7=\"$work/g.flac\"" <<< "$saved" && grep -qF "file0=\"$work/c.wav\"" <<< "$saved" \
    || { echo "$saved"; echo "the pad files are not in $name's saved state"; exit 1; }
[ "$first" = "$second" ] || {
    diff <("$session_state" "${format,,}" "$first") <("$session_state" "${format,,}" "$second")
    echo "$name's state after reopening differs from the state it was saved with"; exit 1; }
check_audible reopen
check_audible again
difference=$(sox -m -v 1 "$EXPORT_DIR/reopen.wav" -v -1 "$EXPORT_DIR/again.wav" -n stats 2>&1 | awk '/^Pk lev dB/ { print $4 }')
echo "difference between the two exports: peak $difference dB"
awk -v d="$difference" 'BEGIN { exit !(d == "-inf" || d < -80) }' || { echo "the two exports differ"; exit 1; }
echo "$name ($format) in Ardour: pads from the saved state exported, saved, reopened and exported the same"
