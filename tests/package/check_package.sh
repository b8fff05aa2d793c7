#!/usr/bin/env bash
# The Debian package as a user gets it: built by CPack from this build folder, checked
# by lintian, unpacked into a scratch root (never installed), its files where Linux
# hosts and desktops look, its bundles found and played from there, its dependencies
# covering what its programs link.
# usage: check_package.sh <build folder> <Velloran URI> <Ostrevo URI> <key_tones>
set -euo pipefail
build=$1 velloran_uri=$2 ostrevo_uri=$3 key_tones=$4

work=$(mktemp -d "${TMPDIR:-/tmp}/drovane-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
status=0
problem() { echo "FAILED: $*"; status=1; }

cpack --config "$build/CPackConfig.cmake" -B "$work/out" > "$work/cpack.log" 2>&1 \
    || { cat "$work/cpack.log"; echo "FAILED: cpack"; exit 1; }
deb=$(find "$work/out" -maxdepth 1 -name 'drovane_*_amd64.deb')
[ -f "$deb" ] || { echo "FAILED: no drovane_<version>_amd64.deb in $work/out"; exit 1; }
echo "built $(basename "$deb")"

lintian --pedantic --fail-on error "$deb" > "$work/lintian.log" 2>&1 || problem "lintian reports errors"
grep -v 'root privileges' "$work/lintian.log" || true

root=$work/root
dpkg-deb -x "$deb" "$root"
for path in usr/bin/drovane-render usr/bin/velloran usr/bin/ostrevo \
            usr/lib/vst3/Velloran.vst3/Contents/x86_64-linux/Velloran.so \
            usr/lib/vst3/Ostrevo.vst3/Contents/x86_64-linux/Ostrevo.so \
            usr/lib/lv2/Velloran.lv2/manifest.ttl usr/lib/lv2/Ostrevo.lv2/manifest.ttl \
            usr/share/applications/velloran.desktop usr/share/applications/ostrevo.desktop \
            usr/share/icons/hicolor/256x256/apps/velloran.png usr/share/icons/hicolor/48x48/apps/ostrevo.png \
            usr/share/man/man1/drovane-render.1.gz usr/share/man/man1/velloran.1.gz usr/share/man/man1/ostrevo.1.gz \
            usr/share/doc/drovane/README.md usr/share/doc/drovane/copyright usr/share/doc/drovane/changelog.gz; do
    [ -e "$root/$path" ] || problem "/$path is missing"
done

for entry in "$root"/usr/share/applications/*.desktop; do
    desktop-file-validate "$entry" || problem "$(basename "$entry") is not a valid desktop entry"
    program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
    [ -x "$root/usr/bin/$program" ] || problem "$(basename "$entry") starts $program, which is not in /usr/bin"
done

# Each LV2 bundle holds every file its manifest names: the plug-in's description, its
# editor's (ui.ttl) and the binary.
for manifest in "$root"/usr/lib/lv2/*.lv2/manifest.ttl; do
    bundle=$(dirname "$manifest")
    named=$(sed -n 's/.*\(seeAlso\|binary\) *<\([^>:]*\)>.*/\2/p' "$manifest" | sort -u)
    [ -n "$named" ] || problem "/${manifest#"$root"/} names no files"
    for file in $named; do
        [ -e "$bundle/$file" ] || problem "/${bundle#"$root"/}/$file, named in its manifest, is missing"
    done
done

LV2_PATH=$root/usr/lib/lv2 lv2ls > "$work/lv2ls.log"
for uri in "$velloran_uri" "$ostrevo_uri"; do
    grep -qxF "$uri" "$work/lv2ls.log" || problem "lv2ls does not find $uri in the package"
done

# The packaged tool plays the packaged bundles.
"$key_tones" write "$work/pads"
for bundle in usr/lib/lv2/Velloran.lv2 usr/lib/vst3/Velloran.vst3; do
    "$root/usr/bin/drovane-render" --plugin "$root/$bundle" --pads "$work/pads" --keys "A@0" --fade 0.1 \
        --length 1 -o "$work/pads.wav" > "$work/render.log" 2>&1 \
        && "$key_tones" levels "$work/pads.wav" 100 | tail -1 | grep -q '^[0-9.]* A ' \
        || { cat "$work/render.log"; problem "the packaged tool did not play A through /$bundle"; }
done
for bundle in usr/lib/lv2/Ostrevo.lv2 usr/lib/vst3/Ostrevo.vst3; do
    "$root/usr/bin/drovane-render" --plugin "$root/$bundle" --keys "A@0" --length 5 \
        --midi "$work/notes.mid" > "$work/render.log" 2>&1 && [ -s "$work/notes.mid" ] \
        || { cat "$work/render.log"; problem "the packaged tool made no notes through /$bundle"; }
done

# --install from the package names the packaged bundles and copies nothing to the home folder.
mkdir "$work/home"
HOME=$work/home "$root/usr/bin/drovane-render" --install > "$work/install.log" 2>&1 \
    && [ "$(grep -c "installed with the package in $root/usr/lib/" "$work/install.log")" -eq 4 ] \
    && [ -z "$(ls -A "$work/home")" ] \
    || { cat "$work/install.log"; problem "the packaged tool's --install did not leave the packaged bundles alone"; }

# Every library a packaged binary links comes from a package it depends on; JACK is
# opened at run time only, so the apps start without it.
depends=$(dpkg-deb -f "$deb" Depends | tr ',|' '\n\n' | sed 's/^ *//; s/[ (:].*//' | sort -u)
find "$root" -type f \( -perm -u+x -o -name '*.so' \) -print0 | while IFS= read -r -d '' binary; do
    for name in $(objdump -p "$binary" | awk '$1 == "NEEDED" { print $2 }'); do
        ldd "$binary" | awk -v name="$name" -v binary="${binary#"$root"}" '$1 == name && $3 ~ /^\// { print binary, $3 }'
    done
done > "$work/linked.log"
# One query for all libraries; dpkg may know a library under /lib or /usr/lib.
awk '{ print $2; print "/usr" $2 }' "$work/linked.log" | sort -u | xargs dpkg -S 2> /dev/null \
    | sed 's/:[a-z0-9]*: / /; s/: / /' > "$work/owners.log" || true
while read -r binary library; do
    owner=$(awk -v path="$library" '$2 == path || $2 == "/usr" path { print $1; exit }' "$work/owners.log")
    grep -qxF "${owner:-?}" <<< "$depends" || echo "$binary links $library of ${owner:-no package}, not in Depends"
done < "$work/linked.log" > "$work/undeclared.log"
[ ! -s "$work/undeclared.log" ] || { cat "$work/undeclared.log"; problem "undeclared runtime dependencies"; }
if ldd "$root/usr/bin/velloran" "$root/usr/bin/ostrevo" | grep -q libjack; then
    problem "the apps link libjack, so they would not start without JACK"
fi

[ "$status" -eq 0 ] && echo "package checked: lintian without errors, files in place, bundles play from the unpacked tree"
exit "$status"
