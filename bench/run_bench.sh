#!/usr/bin/env bash
# Runs the release benchmarks with repetitions and prints the table of their aggregates with the budgets.
#   run_bench.sh BUILD_DIR [extra nappet_bench options]
# Every benchmark runs BENCH_REPS times (5 unless set) unless it fixes its own count. Without a
# display the run goes under Xvfb, so the windowed benchmark has a screen; the raw report and
# the library's console output stay in BUILD_DIR/bench.
set -euo pipefail
build=$1
shift
out="$build/bench"
reps=${BENCH_REPS:-5}
here=$(cd "$(dirname "$0")" && pwd)
# The windowed runs remember their window's place here, not in the player's config folder.
export XDG_CONFIG_HOME="$out/config"
# The library computes each benchmark's median and standard deviation over the repetitions; only
# those aggregates go into the report the table reads.
run=("$out/nappet_bench" "--benchmark_repetitions=$reps" "--benchmark_report_aggregates_only=true"
     "--benchmark_out=$out/results.json"
     "--benchmark_out_format=json" "$@")
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  run=(xvfb-run -a -s "-screen 0 1920x2000x24" "${run[@]}")
fi
echo "bench: running the benchmarks ($reps repetitions; console output in $out/console.txt)"
if ! "${run[@]}" >"$out/console.txt" 2>&1; then
  tail -20 "$out/console.txt"
  exit 1
fi
# The web build's figures, measured in headless Chromium on the site `make web` wrote, join
# the same table.
results=$out/results.json
if [ -e build/web/index.html ] && [ -e "$here/../tests/web/run.sh" ]; then
  echo "bench: measuring the web build in headless Chromium"
  if bash "$here/../tests/web/run.sh" --bench "$PWD/$out/web.json" >"$out/web_console.txt" 2>&1; then
    node -e 'const fs = require("fs"); const [a, b, o] = process.argv.slice(1);
             const r = JSON.parse(fs.readFileSync(a)); r.benchmarks.push(...JSON.parse(fs.readFileSync(b)).benchmarks);
             fs.writeFileSync(o, JSON.stringify(r));' "$results" "$out/web.json" "$out/results_all.json"
    results=$out/results_all.json
  else
    tail -20 "$out/web_console.txt"
  fi
fi
"$out/nappet_bench_table" "$results" "$here/budgets.json"
