#!/usr/bin/env bash
# FIFOs in the place of the player record, the preferences and the log: the start must not
# block on them, and SIGTERM must end the game within seconds.
#   fifo_start.sh NAPPET DATA_DIR
set -u
exe=$1 data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/save/Save"
for f in Save/cpt_j_user_data.bin prefs.json nappet.log; do mkfifo "$work/save/$f"; done
"$exe" --headless --data-dir "$data" --save-dir "$work/save" --frames 100000000 2>"$work/err.txt" &
pid=$!
# The boot gets past the FIFOs: the damaged-record question or the first scene comes up.
for _ in $(seq 1 200); do
  if grep -q "not a regular file" "$work/err.txt"; then break; fi
  sleep 0.05
done
if ! grep -q "not a regular file" "$work/err.txt"; then
  echo "the start did not get past the FIFOs"; kill -KILL "$pid"; cat "$work/err.txt"; exit 1
fi
kill -TERM "$pid"
for _ in $(seq 1 200); do
  if ! kill -0 "$pid" 2>/dev/null; then wait "$pid"; echo "ended after SIGTERM"; exit 0; fi
  sleep 0.05
done
echo "SIGTERM did not end the game"; kill -KILL "$pid"; exit 1
