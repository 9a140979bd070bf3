#!/usr/bin/env bash
# Builds the Debian package from the build folder and checks it: its contents (dpkg-deb -c),
# its control data and dependencies as Debian package names (dpkg -I), and lintian's verdict.
#   test_package.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

(cd "$build" && cpack -G DEB -B "$work" >/dev/null)
deb=$(ls "$work"/nappet_*_*.deb)
[ -f "$deb" ] || fail "no package"
contents=$(dpkg-deb -c "$deb")
for path in ./usr/games/nappet ./usr/share/nappet/scenes/World.json ./usr/share/nappet/AssetBundles/anima_models \
            ./usr/share/applications/org.nappet.Nappet.desktop ./usr/share/metainfo/org.nappet.Nappet.metainfo.xml \
            ./usr/share/icons/hicolor/256x256/apps/nappet.png ./usr/share/man/man6/nappet.6.gz \
            ./usr/share/doc/nappet/copyright ./usr/share/doc/nappet/changelog.gz; do
  echo "$contents" | grep -q " $path\$" || fail "the package lacks $path"
done
echo "$contents" | grep -q -- '-rwxr-xr-x root/root .* ./usr/games/nappet$' || fail "the program is not an executable owned by root"
echo "$contents" | grep -Eq '\.(tmp|bak)$|/\.art_stamp' && fail "the package carries build leftovers"

info=$(dpkg -I "$deb")
field() { echo "$info" | sed -n "s/^ $1: //p"; }
[ "$(field Package)" = nappet ] || fail "Package: $(field Package)"
[ "$(field Section)" = games ] || fail "Section: $(field Section)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture: $(field Architecture)"
depends=$(field Depends)
for pkg in libsdl2-2.0-0 libsdl2-ttf-2.0-0 libsdl2-image-2.0-0 libsdl2-mixer-2.0-0 libssl3 libzip4 libfontconfig1 \
           libfmt[0-9]+ zlib1g fonts-dejavu-core; do
  echo "$depends" | grep -Eq "(^|, )$pkg( |,|$)" || fail "Depends lacks $pkg: $depends"
done
# ICU and pugixml are linked from their static archives: no package of theirs is needed.
for pkg in 'libicu[0-9]+' libpugixml1v5; do
  echo "$depends" | grep -Eq "(^|, )$pkg( |,|$)" && fail "Depends names $pkg, which the program does not load: $depends"
done
# Every dependency is a package this system's archive knows by that name.
for pkg in $(echo "$depends" | sed 's/([^)]*)//g; s/,/ /g'); do
  apt-cache show "$pkg" >/dev/null 2>&1 || dpkg -s "$pkg" >/dev/null 2>&1 || fail "Depends names $pkg, which Debian does not know"
done

if command -v lintian >/dev/null; then
  # Errors and warnings fail; informational tags are listed in the note of the change.
  report=$(lintian --tag-display-limit 0 "$deb" 2>/dev/null || true)
  echo "$report" | grep -E '^[EW]: ' && fail "lintian: errors or warnings above"
fi
echo "package: ok"
