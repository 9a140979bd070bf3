#!/usr/bin/env bash
# The option panel's export and import as a player uses them, across two runs of the game:
# progress exported from the panel, changed, imported back (the game closes), and the next start
# plays with the imported progress while the replaced saves wait in a backup folder. A bad file
# picked in the dialog is refused in one line and nothing changes.
#   test_transfer_menu.sh NAPPET DATA_DIR
set -euo pipefail
exe=$1 data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/xdg_data" XDG_STATE_HOME="$work/xdg_state" XDG_CONFIG_HOME="$work/xdg_config"
save="$work/save"
fail() { echo "FAIL: $*"; exit 1; }
run() { "$exe" --headless --data-dir "$data" --save-dir "$save" --clock 2026-01-05T10:00:00 --seed 7 "$@"; }
open_panel='until-active Prologue 60
debug-user tutorialState 6
debug-scene MainGame
until-active MainGame 120
seconds 1.5
tap OptionButton
until-active RootOption 10'

cat > "$work/export_change_import.txt" <<SCRIPT
$open_panel
debug-user coinNum 777
file-dialog $work/progress.zip
tap ExportButton
frames 2
expect-text MsgText Your progress was exported to\n$work/progress.zip\nImport it on another machine\nfrom its option menu.
tap ButtonOK
frames 2
debug-user coinNum 5
expect-state user.coinNum 5
tap ImportButton
frames 2
expect-text MsgText The progress was imported.\nYour previous saves are kept\nin a backup folder. Nappet\ncloses now: start it again.
tap ButtonOK
SCRIPT
run --script "$work/export_change_import.txt" || fail "the export and import script"
[ -f "$work/progress.zip" ] || fail "no exported file"
ls -d "$save"/Save.backup-* >/dev/null 2>&1 || fail "no backup folder of the replaced saves"
state=$(run --frames 60 --state 2>/dev/null)
echo "$state" | grep -q '"coinNum":777' || fail "the next start does not play with the imported progress: $state"

# A file that is not an export, picked in the dialog.
echo "not a zip" > "$work/notes.zip"
before=$(cd "$save" && find . -type f | sort | xargs sha256sum)
cat > "$work/refused.txt" <<SCRIPT
until-active MainGame 120
seconds 1.5
tap OptionButton
until-active RootOption 10
file-dialog $work/notes.zip
tap ImportButton
frames 2
expect-text MsgText The file was not imported:\n$work/notes.zip is not a zip archive, or it is truncated\nNothing was changed.
tap ButtonOK
frames 2
expect-state user.coinNum 777
expect-state windows []
SCRIPT
run --script "$work/refused.txt" || fail "the refused import script"
after=$(cd "$save" && find . -type f -not -name prefs.json -not -name nappet.log | sort | xargs sha256sum)
before=$(echo "$before" | grep -v -e prefs.json -e nappet.log)
[ "$before" = "$after" ] || fail "a refused import changed the saves"
[ -z "$(ls -A "$work/xdg_data" 2>/dev/null)" ] || fail "the run wrote into XDG_DATA_HOME although --save-dir was given"
echo "menu transfer: ok"
