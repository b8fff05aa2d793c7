#!/usr/bin/env bash
# A standalone app where a user may start it without what it plays on: with no display
# (DISPLAY unset, or naming a display nobody serves) it says so and ends with status 1;
# on a display with no JACK server it starts, and libjack's own lines give way to one
# line that says so.
# usage: no_display_or_jack_check.sh <app> <app name>
set -euo pipefail
app=$1 app_name=$2
jack=no
source "$(dirname "$0")/standalone_lib.sh"

# A display no X server can serve while this check runs: the check holds its socket name
# (Linux's abstract one, which every X server there takes) and never answers on it. Any
# other free-looking number may be taken by another server on a shared machine.
perl -MSocket -e '
    my $parent = getppid();
    for my $n (4000 .. 9999) {
        socket (my $s, AF_UNIX, SOCK_STREAM, 0) or die "socket: $!";
        next unless bind ($s, pack_sockaddr_un ("\0/tmp/.X11-unix/X$n"));
        $| = 1; print "$n\n";
        sleep 1 while getppid() == $parent;
        exit 0;
    }
    die "no free display name\n";' > "$work/unserved" 2>&1 &
for _ in $(seq 50); do [ -s "$work/unserved" ] && break; sleep 0.1; done
unserved=$(cat "$work/unserved")
[[ "$unserved" =~ ^[0-9]+$ ]] || fail "could not hold a display name: $unserved"
for display in "" ":$unserved"; do
    status=0
    if [ -z "$display" ]; then
        timeout 20 env -u DISPLAY "$app" > "$work/app.log" 2>&1 || status=$?
    else
        DISPLAY=$display timeout 20 "$app" > "$work/app.log" 2>&1 || status=$?
    fi
    [ "$status" -eq 1 ] || fail "with DISPLAY='$display' $app_name ended with status $status, not 1"
    grep -q "^$app_name: no display could be opened" "$work/app.log" \
        || fail "with DISPLAY='$display' $app_name did not say that no display could be opened"
done
echo "without a display $app_name says so and ends with status 1"

"$app" > "$work/app.log" 2>&1 &
app_pid=$!
timeout 20 xdotool search --sync --onlyvisible --name "^$app_name\$" > /dev/null || fail "no $app_name window"
interrupt_app
if grep -qi "cannot connect\|jack server" "$work/app.log" || [ "$(grep -ci jack "$work/app.log")" -gt 1 ]; then
    fail "without a JACK server $app_name printed more than one line about JACK"
fi
echo "without a JACK server $app_name started and said: $(cat "$work/app.log")"
