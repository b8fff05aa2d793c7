# Sourced by the standalone checks: a virtual display and a private JACK server of the
# check's own, the app started on them, clicks into its window, and its quit. Whatever
# was started is stopped on exit.
# needs: app (the program), app_name (its window title and JACK client name),
#        editor_width and editor_height (the editor's size at 100 %)
# zoom: the editor's zoom in percent (default 100), which start_app and click follow;
#       start_app_at_200 sets it (it needs settings_tool, the standalone_settings program)

work=$(mktemp -d "${TMPDIR:-/tmp}/drovane-standalone.XXXXXX")
export HOME=$work/home   # the app keeps its settings in ~/.config/<name>.settings
settings=$HOME/.config/$app_name.settings
mkdir -p "$HOME/.config"

app_pid="" recorder_pid="" server="" display_pid=""
# The app and the recorder first, so that they close their JACK clients; a server
# stopped under open clients leaves its entry in JACK's shared registry.
cleanup() {
    for pid in $app_pid $recorder_pid; do kill "$pid" 2> /dev/null || true; done
    for pid in $app_pid $recorder_pid; do wait "$pid" 2> /dev/null || true; done
    for pid in $server $display_pid; do kill "$pid" 2> /dev/null || true; wait "$pid" 2> /dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAILED: $*"; [ ! -f "$work/app.log" ] || { echo "app output:"; cat "$work/app.log"; }; exit 1; }

# A display of our own: checks side by side must not click into each other's windows.
# Large enough for a window at 200 %. No reset when its last client leaves (the app's own
# check for a display is one): a resetting server refuses whoever connects meanwhile.
Xvfb -displayfd 3 -screen 0 2048x1536x24 -nolisten tcp -noreset 3> "$work/display" > "$work/xvfb.log" 2>&1 &
display_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=:$(cat "$work/display")
# Under load the number can be written before the display answers: wait until it does.
for _ in $(seq 100); do
    xdotool getdisplaygeometry > /dev/null 2>&1 && break
    kill -0 "$display_pid" 2> /dev/null || fail "Xvfb on $DISPLAY ended: $(cat "$work/xvfb.log")"
    sleep 0.1
done
xdotool getdisplaygeometry > /dev/null 2>&1 || fail "Xvfb did not answer on $DISPLAY"

# One server name per build folder and app: a run cut short leaves an entry that the
# next run of the same check takes over, and other checks never collide with it. A check
# that sets jack=no runs where no server answers to that name.
export JACK_NO_START_SERVER=1
JACK_DEFAULT_SERVER=drovane-$(pwd | cksum | cut -d' ' -f1)-$app_name${jack:+-$jack}
export JACK_DEFAULT_SERVER
if [ "${jack:-yes}" = yes ]; then
    # A client gets 5 s to be served: on a loaded machine the default half second refuses some.
    jackd -n "$JACK_DEFAULT_SERVER" -r -t 5000 -d dummy -r 48000 -p 1024 > "$work/jackd.log" 2>&1 &
    server=$!
    # Each probe is a client of its own, and under load the server may refuse one: the first
    # probe that finds it running is the answer.
    running=""
    for _ in $(seq 20); do jack_wait -c 2> /dev/null | grep -qx running && running=yes && break; sleep 0.5; done
    [ -n "$running" ] || fail "JACK did not start: $(cat "$work/jackd.log")"
fi

has_port() {
    for _ in $(seq 40); do jack_lsp 2> /dev/null | grep -qxF "$1" && return; sleep 0.1; done
    return 1
}

wait_port() {
    has_port "$1" || fail "no JACK port $1; the server has: $(jack_lsp 2> /dev/null | tr '\n' ' ')"
}

# start_app: runs the app and waits for its window and its JACK output. A client the
# server refused is tried again once, as the app would be started again by hand.
start_app() {
    for attempt in 1 2; do
        "$app" > "$work/app.log" 2>&1 &
        app_pid=$!
        window=$(timeout 20 xdotool search --sync --onlyvisible --name "^$app_name\$" | head -1) || fail "no $app_name window"
        if has_port "$app_name:out_1"; then
            break
        elif [ $attempt -eq 1 ] && grep -q "Cannot open" "$work/app.log"; then
            echo "the JACK server refused $app_name's client; starting it again"
            kill "$app_pid"; wait "$app_pid" 2> /dev/null || true
        else
            wait_port "$app_name:out_1"
        fi
    done
    # The window holds the editor under the framework's title bar, inside a thin border.
    read -r width height < <(xdotool getwindowgeometry "$window" | awk '/Geometry/ { split ($2, s, "x"); print s[1], s[2] }')
    border=$(((width - editor_width * ${zoom:-100} / 100) / 2))
    title_bar=$((height - 2 * border - editor_height * ${zoom:-100} / 100))
    sleep 1   # the restored state and the pad files load in the background
}

# start_app_at_200 <state tag>: start_app with the project's zoom of 200 % written into
# the state saved in the settings; the window must be the frame it had at 100 % around
# an editor twice the size. Clicks follow the zoom from then on.
start_app_at_200() {
    local frame_at_100="$border $title_bar"
    "$settings_tool" state "$settings" | sed "s/^<$1 /<$1 editorZoom=\"2\" /" > "$work/zoomed.xml"
    "$settings_tool" write "$settings" JACK system "$work/zoomed.xml"
    zoom=200
    start_app
    [ "$border $title_bar" = "$frame_at_100" ] \
        || fail "the window at 200 % is $width x $height, not an editor of $((2 * editor_width)) x $((2 * editor_height)) in the frame it had at 100 %"
    echo "window $width x $height: the editor at $((width - 2 * border)) x $((height - 2 * border - title_bar))"
}

# click <x> <y>: a left click at a point of the editor's layout at 100 %, where the zoom shows it.
click() {
    xdotool mousemove --window "$window" $((border + $1 * ${zoom:-100} / 100)) $((border + title_bar + $2 * ${zoom:-100} / 100)) click 1
}

# quit_app: closes the window with its close button, as a player does, and waits for
# the app to save its settings and end.
quit_app() {
    xdotool mousemove --window "$window" $((width - border - title_bar / 2)) $((border + title_bar / 2)) click 1
    timeout 15 tail --pid="$app_pid" -f /dev/null || fail "$app_name did not quit from its close button"
    wait "$app_pid" || fail "$app_name exited with an error"
    app_pid=""
}

# interrupt_app: Ctrl-C, as in the terminal the app was started from, and waits for the
# app to save its settings and end.
interrupt_app() {
    kill -INT "$app_pid"
    timeout 15 tail --pid="$app_pid" -f /dev/null || fail "$app_name did not quit on Ctrl-C"
    wait "$app_pid" || fail "$app_name exited with an error after Ctrl-C"
    app_pid=""
}

# record <seconds> <file>: records the app's left output in the background.
record() {
    jack_rec -f "$2" -d "$1" -b 16 "$app_name:out_1" > "$work/jack_rec.log" 2>&1 &
    recorder_pid=$!
    wait_port jackrec:input1
}

wait_recording() {
    timeout 20 tail --pid="$recorder_pid" -f /dev/null || fail "jack_rec did not finish"
    recorder_pid=""
}
