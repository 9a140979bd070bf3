#!/usr/bin/env bash
# Installs a built package into a fresh Debian 12 made by debootstrap, the way a player would
# (`apt install ./nappet_*.deb`), and runs the installed game headless in it. Needs root and
# the Debian archive; it takes about a minute, so CI runs it only when asked
# (NAPPET_CHROOT_CHECK=1; the CTest case packaging.deb_in_fresh_chroot skips otherwise).
#   packaging/check_in_chroot.sh DEB [CHROOT_DIR]   (a CHROOT_DIR of its own is removed after)
set -euo pipefail
deb=$(realpath "$1")
if [ "$(id -u)" -ne 0 ] || ! command -v debootstrap >/dev/null; then
  echo "the chroot check needs root and debootstrap"; exit 77
fi
own=
if [ -n "${2:-}" ]; then root=$2; else root=$(mktemp -d /tmp/nappet-chroot.XXXXXX); own=1; fi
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
cleanup() {
  umount "$root/proc"
  if [ -n "$own" ]; then rm -rf --one-file-system "$root" "$root.debootstrap.log"; fi
}
trap cleanup EXIT
chroot "$root" apt-get update -qq
chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "./tmp/$name" </dev/null >/dev/null
# A player's PATH on Debian (/etc/profile for users other than root) holds /usr/games.
player='HOME=/tmp/player PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games SDL_AUDIODRIVER=dummy'
chroot "$root" sh -c "cd /tmp && env $player nappet --headless --frames 40 --state" | grep -q '"boot":"GAME"'
chroot "$root" sh -c 'ls /tmp/player/.local/share/nappet/Save/cpt_j_user_data.bin /tmp/player/.local/state/nappet/nappet.log' >/dev/null
# The menu entry's command is what that PATH finds.
chroot "$root" sh -c "exec=\$(sed -n 's/^Exec=//p' /usr/share/applications/org.nappet.Nappet.desktop) && env $player sh -c \"command -v \$exec\"" >/dev/null
echo "chroot: the package installs on a fresh Debian 12 and the installed game runs ($root)"
