#!/usr/bin/env bash
# Runs one automation script against the headless game on a fresh save folder.
#   run_scenario.sh NAPPET DATA_DIR SCRIPT [expect-fail REGEX]
# A folder "<script>.save" beside the script, if present, is copied in as the save folder.
# The script runs in a fresh work folder, so files it writes (screenshots) go there.
# With expect-fail the script must fail (exit 1) and its error output must match REGEX.
set -u
exe=$1 data=$2 script=$3
mode=${4:-pass}
pattern=${5:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
save="$work/save"
mkdir -p "$save"
prepared="${script%.txt}.save"
if [ -d "$prepared" ]; then cp -r "$prepared"/. "$save"/; fi
err="$work/stderr.txt"
# Files a script writes (screenshots) land in the work folder, not beside the script.
cd "$work"
"$exe" --headless --data-dir "$data" --save-dir "$save" --clock 2026-01-05T10:00:00 --seed 7 --script "$script" 2>"$err"
status=$?
if [ "$mode" = "expect-fail" ]; then
  if [ "$status" -ne 1 ]; then
    echo "expected the script to fail with status 1, got $status"; cat "$err"; exit 1
  fi
  if ! grep -Eq "$pattern" "$err"; then
    echo "the error output does not match: $pattern"; cat "$err"; exit 1
  fi
  exit 0
fi
cat "$err" >&2
exit "$status"
