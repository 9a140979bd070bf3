#!/usr/bin/env bash
# The browser tests of the WebAssembly build (make test-web): the test driver's one npm
# package into build/web-test/, the native headless screenshot of the home screen to compare
# with, then web_test.mjs against build/web/ in Debian's Chromium.
#   run.sh [--only REGEX [--input] [--phone]] [--bench OUT.json]
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
out=build/web-test
mkdir -p "$out"
cp tests/web/package.json "$out/package.json"
wanted=$(sed -n 's/.*"puppeteer-core": "\(.*\)".*/\1/p' tests/web/package.json)
have=$(sed -n 's/.*"version": "\(.*\)".*/\1/p' "$out/node_modules/puppeteer-core/package.json" 2>/dev/null | head -1 || true)
if [ "$have" != "$wanted" ]; then
  # The browser is Debian's: puppeteer-core never downloads one.
  (cd "$out" && npm install --no-audit --no-fund --loglevel=error >/dev/null)
fi
cp tests/web/web_test.mjs tests/web/phone.mjs "$out/"

# The native headless home screen, drawn as the page draws it after the same setup.
shots=$out/shots
rm -rf "$shots" "$out/save"; mkdir -p "$shots" "$out/save"
(cd "$shots" && "$root/build/default/src/app/nappet" --headless --data-dir "$root/build/default/data" \
   --save-dir "$root/$out/save" --clock 2026-01-05T10:00:00 --seed 7 --script "$root/tests/web/home_screen.txt" 2>/dev/null)

node "$out/web_test.mjs" "$root/build/web" "$root/tests/scenarios" "$root/tests/web" "$root/$shots/native_home.png" "$@"
