#!/usr/bin/env bash
# The windowed game on a machine whose sound library finds no device (ALSA with an empty
# configuration, which makes ALSA print its own complaints): the game says so in one warning
# line and nothing of the sound library reaches the player's terminal.
#   no_sound_device.sh NAPPET DATA_DIR
set -u
exe=$1 data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"
SDL_AUDIODRIVER=alsa ALSA_CONFIG_PATH=/dev/null "$exe" --data-dir "$data" --save-dir "$work/save" --frames 30 2>"$work/err.txt"
status=$?
if [ "$status" -ne 0 ]; then echo "the game exited with $status"; cat "$work/err.txt"; exit 1; fi
# Debug builds add their own trace lines ("nappet: debug: ..."), which may name the sound system.
sound_lines=$(grep -v "^nappet: debug: " "$work/err.txt" | grep -ci "sound")
if [ "$sound_lines" -ne 1 ] || ! grep -q "^nappet: warning: no sound device (.*); the game runs without sound$" "$work/err.txt"; then
  echo "expected exactly one warning about the sound device:"; cat "$work/err.txt"; exit 1
fi
if grep -v "^nappet: " "$work/err.txt" | grep -q .; then
  echo "lines other than the game's own reached standard error:"; grep -v "^nappet: " "$work/err.txt"; exit 1
fi
echo "one warning: $(grep -i sound "$work/err.txt")"
