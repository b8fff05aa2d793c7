#!/usr/bin/env bash
# Ostrevo's standalone app on a JACK server: it runs there, a click on a root key
# selects it, and a state it saved, edited in between, comes back after a quit and a
# restart; started with the project at 200 %, a click on a root key selects that key.
# JUCE 7.0.5's JACK device opens audio ports only, so its generated notes cannot reach
# a JACK MIDI port; the check says so while that holds.
# usage: ostrevo_check.sh <app> <standalone_settings>
set -euo pipefail
app=$1 settings_tool=$2
app_name=Ostrevo editor_width=800 editor_height=524
source "$(dirname "$0")/standalone_lib.sh"

"$settings_tool" write "$settings" JACK system

# Where the editor draws root key button k on its Performance tab (the editor's layout):
# the page starts at (12, 108), the buttons at its y 48, 34 high, across 702 pixels.
root_centre() {
    local left=$((28 + $1 * 702 / 12)) right=$((28 + ($1 + 1) * 702 / 12 - 3))
    echo $(((left + right) / 2)) 173
}
saved_root() { "$settings_tool" state "$settings" | grep -o '<PARAM id="root" value="[0-9.]*"/>'; }

echo "== first run: fresh; a click on the root key E"
start_app
sleep 1
kill -0 "$app_pid" 2> /dev/null || fail "Ostrevo stopped while running on JACK"
# shellcheck disable=SC2046
click $(root_centre 4)
sleep 0.5
if jack_lsp -t "$app_name:" | grep -q midi; then
    echo "Ostrevo has a JACK MIDI port: check its notes with jack_midi_dump here"
else
    echo "note: the JACK device gives Ostrevo no MIDI port; its notes go to a MIDI output device only"
fi
quit_app

[ "$(saved_root)" = '<PARAM id="root" value="4"/>' ] || fail "a click on E saved the root $(saved_root)"

# A jump bias no fresh instance has, written into the state it saved.
"$settings_tool" state "$settings" > "$work/state.xml"
grep -q '<PARAM id="jumpBias" value="[0-9.]*"/>' "$work/state.xml" || fail "no jump bias in the saved state"
sed -i 's|<PARAM id="jumpBias" value="[0-9.]*"/>|<PARAM id="jumpBias" value="77"/>|' "$work/state.xml"
"$settings_tool" write "$settings" JACK system "$work/state.xml"

echo "== second run: the edited state"
start_app
quit_app
"$settings_tool" state "$settings" | grep -q '<PARAM id="jumpBias" value="77"/>' \
    || fail "the jump bias of 77 did not come back: $("$settings_tool" state "$settings" | grep jumpBias)"
"$settings_tool" audio "$settings" | grep -q 'deviceType="JACK"' || fail "the audio set-up saved is not JACK"

echo "== third run at 200 %, the project's zoom: a click on the root key A lands on A"
start_app_at_200 DrovaneV2
# shellcheck disable=SC2046
click $(root_centre 9)
sleep 0.5
quit_app
[ "$(saved_root)" = '<PARAM id="root" value="9"/>' ] || fail "a click on A at 200 % saved the root $(saved_root)"
echo "Ostrevo's standalone app ran on JACK and came back with its saved state; clicks on its root keys landed at 100 % and 200 %"
