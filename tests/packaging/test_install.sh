#!/usr/bin/env bash
# Installs the build into a temporary prefix through DESTDIR, then checks what a desktop sees:
# the installed game runs headless from another folder and finds its data by itself, keeps its
# saves and log in the XDG folders, and the menu entry, metainfo, icons and man page are valid.
#   test_install.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=/opt/nappet-test
stage="$work/stage"
fail() { echo "FAIL: $*"; exit 1; }

DESTDIR="$stage" cmake --install "$build" --prefix "$prefix" >/dev/null
root="$stage$prefix"
exe="$root/games/nappet"
[ -x "$exe" ] || fail "no program at $exe"
[ -f "$root/share/nappet/scenes/World.json" ] || fail "no data below share/nappet"
[ -f "$root/share/nappet/AssetBundles/anima_models" ] || fail "the generated art is not installed"
ls "$root/share/nappet/Resources" >/dev/null || fail "no Resources"
find "$root/share/nappet" -name '*.wav' -o -name '*.ogg' | grep -q . || fail "the generated sound is not installed"
find "$root/share/nappet" -name '.*' | grep -q . && fail "build stamps are installed: $(find "$root/share/nappet" -name '.*')"

# The installed game, from another folder, with desktop folders of its own and no options for data.
mkdir -p "$work/elsewhere"
cd "$work/elsewhere"
export XDG_DATA_HOME="$work/data" XDG_STATE_HOME="$work/state" XDG_CONFIG_HOME="$work/config"
state=$("$exe" --headless --frames 40 --state 2>"$work/stderr.txt") || { cat "$work/stderr.txt"; fail "the installed game did not run"; }
echo "$state" | grep -q '"boot":"GAME"' || fail "the installed game did not boot: $state"
echo "$state" | grep -q '"scenes":\["Prologue"\]' || fail "the installed game did not reach the prologue: $state"
[ -f "$XDG_DATA_HOME/nappet/Save/cpt_j_user_data.bin" ] || fail "no saves in \$XDG_DATA_HOME/nappet"
[ -f "$XDG_STATE_HOME/nappet/nappet.log" ] || fail "no log in \$XDG_STATE_HOME/nappet"
[ ! -e "$XDG_DATA_HOME/nappet/nappet.log" ] || fail "the log is still beside the saves"
[ -z "$(ls -A "$work/elsewhere")" ] || fail "the run wrote into its working folder: $(ls -A "$work/elsewhere")"

# Progress leaves and comes back through the installed program.
"$exe" --export "$work/progress.zip" >/dev/null || fail "export failed"
"$exe" --import "$work/progress.zip" >/dev/null || fail "import failed"
ls -d "$XDG_DATA_HOME"/nappet/Save.backup-* >/dev/null || fail "import kept no backup folder"

"$exe" --version | head -1 | grep -Eq '^nappet [0-9]+\.[0-9]+\.[0-9]+$' || fail "--version: $("$exe" --version | head -1)"
"$exe" --version | grep -q 'SDL2 ' || fail "--version names no SDL version"

desktop="$root/share/applications/org.nappet.Nappet.desktop"
metainfo="$root/share/metainfo/org.nappet.Nappet.metainfo.xml"
desktop-file-validate "$desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
grep -q '^Icon=nappet$' "$desktop" || fail "the entry names another icon"
grep -q '^Exec=nappet$' "$desktop" || fail "the entry runs another program"
for size in 16 24 32 48 64 128 256 512; do
  icon="$root/share/icons/hicolor/${size}x${size}/apps/nappet.png"
  file "$icon" | grep -q "PNG image data, $size x $size" || fail "icon $size: $(file "$icon")"
done
for shot in home_free home_asleep box shop; do
  grep -q "/$shot.png<" "$metainfo" || fail "the metainfo lacks the screenshot $shot"
  file "$root/share/nappet/screenshots/$shot.png" | grep -q "PNG image data, 720 x 1280" || fail "screenshot $shot"
done
man="$root/share/man/man6/nappet.6.gz"
MANWIDTH=80 man -l "$man" 2>/dev/null | grep -q -- '--export FILE' || fail "the man page lacks --export"
echo "install: ok"
