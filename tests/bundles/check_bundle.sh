#!/usr/bin/env bash
# Checks a built plug-in the way a host finds it: the VST3 module exists, and an LV2
# host lists the plug-in under its URI with the expected number of parameters.
# usage: check_bundle.sh <vst3 module> <lv2 bundle folder> <lv2 uri> <parameter count>
set -euo pipefail
vst3=$1 lv2=$2 uri=$3 expected=$4

[ -f "$vst3" ] || { echo "missing VST3 module $vst3"; exit 1; }
[ -f "$lv2/manifest.ttl" ] || { echo "missing LV2 manifest in $lv2"; exit 1; }

export LV2_PATH
LV2_PATH=$(dirname "$lv2")
lv2ls | grep -qxF "$uri" || { echo "lv2ls does not list $uri"; lv2ls; exit 1; }
info=$(lv2info "$uri")
# A maintainer's e-mail or homepage left empty reads as the bundle's own dsp.ttl.
if grep -E '^\s*Author (Email|Homepage):\s*(file:|$)' <<< "$info"; then
    echo "$uri: the author's e-mail or homepage is empty in $lv2/dsp.ttl"; exit 1
fi

# Each preset is listed by its label: an empty one is a blank entry in a host's menu.
if grep -n 'rdfs:label ""' "$lv2"/*.ttl; then
    echo "$uri: a preset or port without a label in $lv2"; exit 1
fi

count=$(grep -c 'a lv2:Parameter' "$lv2/dsp.ttl")
[ "$count" -eq "$expected" ] || { echo "$lv2/dsp.ttl declares $count parameters, expected $expected"; exit 1; }
echo "$uri: VST3 and LV2 bundles found, $count parameters"
