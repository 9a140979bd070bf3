#!/usr/bin/env bash
# Installs a built package into a fresh Debian 12 made by debootstrap, the way a player would
# (`apt install ./nappet_*.deb`), and runs the installed game headless in it. Needs root and
# the Debian archive; it takes minutes, so CI does not run it.
#   packaging/check_in_chroot.sh DEB [CHROOT_DIR]
set -euo pipefail
deb=$(realpath "$1")
root=${2:-$(mktemp -d /tmp/nappet-chroot.XXXXXX)}
mirror=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -1)
mirror=${mirror:-$(awk '/^deb / {print $2; exit}' /etc/apt/sources.list 2>/dev/null)}
[ -n "$mirror" ] || { echo "no Debian archive configured"; exit 1; }
if [ ! -x "$root/usr/bin/apt" ]; then
  debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.debootstrap.log" 2>&1 || { tail "$root.debootstrap.log"; exit 1; }
fi
cp "$deb" "$root/tmp/"
name=$(basename "$deb")
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount --bind /proc "$root/proc"
trap 'umount "$root/proc"' EXIT
chroot "$root" apt-get update -qq
chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "./tmp/$name" </dev/null >/dev/null
chroot "$root" sh -c 'cd /tmp && HOME=/tmp/player SDL_AUDIODRIVER=dummy nappet --headless --frames 40 --state' | grep -q '"boot":"GAME"'
chroot "$root" sh -c 'ls /tmp/player/.local/share/nappet/Save/cpt_j_user_data.bin /tmp/player/.local/state/nappet/nappet.log' >/dev/null
chroot "$root" sh -c 'test "$(grep ^Exec= /usr/share/applications/org.nappet.Nappet.desktop)" = Exec=nappet && command -v nappet' >/dev/null
echo "chroot: the package installs on a fresh Debian 12 and the installed game runs ($root)"
