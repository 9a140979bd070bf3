#!/usr/bin/env bash
# Runs two automation scripts one after the other on the same fresh save folder: the first
# stops the game somewhere (`quit`, or killed at a log line), the second is the next start.
#   run_restart.sh NAPPET DATA_DIR FIRST_SCRIPT SECOND_SCRIPT [KILL_AT_LOG_LINE]
# With KILL_AT_LOG_LINE the first run is killed (SIGKILL) as soon as its error output shows that
# text, as a crash or a logout would end it, instead of running to its end.
set -u
exe=$1 data=$2 first=$3 second=$4
kill_at=${5:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
save="$work/save"
mkdir -p "$save"
cd "$work"
run() {
  "$exe" --headless --data-dir "$data" --save-dir "$save" --clock 2026-01-05T10:00:00 --seed 7 --script "$1"
}
if [ -n "$kill_at" ]; then
  # The game itself is the background job (not a subshell around it), so the kill reaches it.
  "$exe" --headless --data-dir "$data" --save-dir "$save" --clock 2026-01-05T10:00:00 --seed 7 --script "$first" \
    2>"$work/first.txt" &
  pid=$!
  # Watched for as long as the game runs: a slow build (the sanitizers) reaches the line late,
  # and a game left running past it would play the rest of its script. CTest's timeout ends a
  # run that never gets there.
  while kill -0 "$pid" 2>/dev/null; do
    if grep -qF "$kill_at" "$work/first.txt" 2>/dev/null; then kill -KILL "$pid"; break; fi
    sleep 0.05
  done
  wait "$pid"
  status=$?
  if [ "$status" -ne 137 ]; then
    echo "the first run was not killed at '$kill_at' (status $status)"; cat "$work/first.txt"; exit 1
  fi
else
  if ! run "$first" 2>"$work/first.txt"; then
    echo "the first run failed"; cat "$work/first.txt"; exit 1
  fi
fi
run "$second"
