#!/usr/bin/env bash
# Velloran's standalone app played as on stage: on a JACK server, started with a saved
# state holding pad files and key A. The start button plays A; a click on E crossfades
# to E with equal power. Closed and started again, it comes back with the same pads
# and on E; a click on C and a Ctrl-C from the terminal save C. Started once more with
# the project at 200 %, the same clicks play C and select E. Its output is recorded by
# jack_rec and measured key by key.
# usage: velloran_check.sh <app> <standalone_settings> <key_tones>
set -euo pipefail
app=$1 settings_tool=$2 key_tones=$3
app_name=Velloran editor_width=800 editor_height=410
source "$(dirname "$0")/standalone_lib.sh"

# Where the editor draws its start button and the pad of a key (the editor's layout).
start_button=(756 37)
pad_centre() { echo $(((24 + 752 * $1 / 12 + 24 + 752 * ($1 + 1) / 12) / 2)) 104; }
key_c=0 key_e=4 key_a=9
crossfade=1.5

"$key_tones" write "$work/pads"
cat > "$work/state.xml" << EOF
<Drovane playing="0" selectedKey="$key_a" file0="$work/pads/C.wav" file4="$work/pads/E.wav" file9="$work/pads/A.wav">
  <PARAMETERS>
    <PARAM id="crossfade" value="$crossfade"/>
    <PARAM id="fade" value="0.1"/>
  </PARAMETERS>
</Drovane>
EOF
"$settings_tool" write "$settings" JACK system "$work/state.xml"

# levels <recording>: per 100 ms window, its start, the loudest key and the twelve levels.
levels() { "$key_tones" levels "$1" 100 > "$1.levels" && cat "$1.levels"; }

# saved_pads_and_key: the files and key in the app's saved state.
saved_pads_and_key() {
    "$settings_tool" state "$settings" | tr ' ' '\n' | grep -E '^(file[0-9]+="[^"]+"|selectedKey=)' | sort
}
# expected_pads_and_key <key>: the three pads and that key.
expected_pads_and_key() {
    printf '%s\n' "file0=\"$work/pads/C.wav\"" "file4=\"$work/pads/E.wav\"" "file9=\"$work/pads/A.wav\"" "selectedKey=\"$1\"" | sort
}

# start_and_hear <recording> <key>: the start button plays that key, and no other.
start_and_hear() {
    record 3 "$1"
    sleep 0.5
    click "${start_button[@]}"
    wait_recording
    levels "$1" | awk -v key="$2" '
        $2 != "-" { heard[$2]++; any++ }
        END {
            if (!any) { print "FAILED: no sound after the start button"; exit 1 }
            for (other in heard) if (other != key) { print "FAILED: " other " sounded, not " key; exit 1 }
            printf "%s played for %.1f s\n", key, heard[key] / 10
        }'
}

echo "== first run: start on A, then E"
start_app
record 6 "$work/first.wav"
sleep 0.5
click "${start_button[@]}"
sleep 2.5
# shellcheck disable=SC2046
click $(pad_centre $key_e)
wait_recording
levels "$work/first.wav" | awk -v a=$((key_a + 3)) -v e=$((key_e + 3)) -v crossfade=$crossfade '
    $2 == "-" { if (started) silent_after_start++; next }
    !started { started = 1; if ($2 != "A") bad = "the first key heard is " $2 ", not A" }
    { last = $2; peak = ($a > peak ? $a : peak); peak = ($e > peak ? $e : peak) }
    $2 == "A" && !heard_e { a_windows++ }
    # Equal power holds A²+E² at the level of one key alone; a linear crossfade dips
    # to half of it for most of its length, a late JACK cycle in one window only.
    $e > 0.05 * peak && $a > 0.05 * peak { both++; if ($a * $a + $e * $e < 0.8 * peak * peak) dips++ }
    $e > 0.05 * peak { heard_e = 1 }
    END {
        if (bad) ;
        else if (!started) bad = "no sound after the start button"
        else if (silent_after_start) bad = "silence after playback started"
        else if (a_windows < 5) bad = "A sounded only " a_windows / 10 " s before E"
        else if (last != "E") bad = "the recording ends on " last ", not E"
        else if (both / 10 < crossfade * 0.5 || both / 10 > crossfade + 0.4)
            bad = "A and E sounded together for " both / 10 " s, the crossfade is " crossfade " s"
        else if (dips >= 3) bad = "the crossfade is not equal power: A²+E² fell below 80 % in " dips " windows"
        if (bad) { print "FAILED: " bad; exit 1 }
        printf "A played, then a %.1f s equal-power crossfade to E\n", both / 10
    }' || fail "first recording"
quit_app
[ "$(saved_pads_and_key)" = "$(expected_pads_and_key $key_e)" ] \
    || fail "saved after the first run: $(saved_pads_and_key | tr '\n' ' ')"
"$settings_tool" audio "$settings" | grep -q 'deviceType="JACK"' || fail "the audio set-up saved is not JACK"

echo "== second run: the same pads, on E; C chosen, then Ctrl-C"
start_app
start_and_hear "$work/second.wav" E || fail "second recording"
# shellcheck disable=SC2046
click $(pad_centre $key_c)
sleep 0.5
interrupt_app
[ "$(saved_pads_and_key)" = "$(expected_pads_and_key $key_c)" ] \
    || fail "saved after Ctrl-C in the second run: $(saved_pads_and_key | tr '\n' ' ')"

echo "== third run at 200 %, the project's zoom: the same clicks land on the same controls"
start_app_at_200 Drovane
start_and_hear "$work/third.wav" C || fail "third recording"
# shellcheck disable=SC2046
click $(pad_centre $key_e)
sleep 0.5
interrupt_app
[ "$(saved_pads_and_key)" = "$(expected_pads_and_key $key_e)" ] \
    || fail "saved after a click on E at 200 %: $(saved_pads_and_key | tr '\n' ' ')"
"$settings_tool" state "$settings" | grep -q 'editorZoom="2' || fail "the project's zoom of 200 % was not saved again"
echo "Velloran's standalone app played on JACK, crossfaded on a pad click, and came back with its pads and key after a close and a Ctrl-C; at 200 % its clicks landed on the same controls"
