#!/usr/bin/env bash
# Starts the windowed game under a virtual display, runs a short script and checks that it
# quit cleanly and wrote its screenshot.
set -u
xvfb=$1 exe=$2 data=$3 script=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# The window remembers its place in the config folder: a fresh one, never the player's.
export XDG_CONFIG_HOME="$work/config"
"$xvfb" -a -s "-screen 0 900x1200x24" "$exe" --data-dir "$data" --save-dir "$work/save" --script "$script"
status=$?
if [ "$status" -ne 0 ]; then echo "the windowed game exited with $status"; exit 1; fi
if [ ! -s window_smoke.png ]; then echo "no screenshot was written"; exit 1; fi
echo "window smoke: quit cleanly, screenshot $(stat -c %s window_smoke.png) bytes"
