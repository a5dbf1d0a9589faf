# shellcheck shell=bash disable=SC2154 # $repo is the sourcing script's
# Sourced by the scripts that check the project in a minimal Debian 12 root
# (check-fresh-clone, check-deb-install, check-deb-source): the root made once
# with debootstrap, fresh copies of it with Debian 12's package lists, and the
# mounts a command inside needs. Expects $repo (the worktree) to be set.

debian_root_base=$repo/build/deb-check/base
debian_root_mounts=()

# Makes the minimal root build/deb-check/base, once; later runs reuse it.
debian_root_ensure_base() {
  [ "$(id -u)" -eq 0 ] || { echo "$(basename "$0"): run as root (debootstrap and chroot)" >&2; exit 1; }
  command -v debootstrap >/dev/null || apt-get install -y -qq --no-install-recommends debootstrap
  [ -f "$debian_root_base/etc/debian_version" ] && return 0
  echo "Making a minimal Debian 12 root with debootstrap (a few minutes, once)"
  rm -rf "$debian_root_base.tmp"
  mkdir -p "$(dirname "$debian_root_base")"
  debootstrap --variant=minbase bookworm "$debian_root_base.tmp" http://deb.debian.org/debian
  # debootstrap can leave its /proc mounted; a copy of the root would copy it.
  debian_root_unmount_under "$debian_root_base.tmp"
  mv "$debian_root_base.tmp" "$debian_root_base"
}

# Unmounts whatever is mounted under DIR, deepest first (a run stopped by force
# leaves its mounts behind).
debian_root_unmount_under() {
  { grep -o " $1/[^ ]*" /proc/mounts || true; } | sort -r | while read -r m; do umount -l "$m" || true; done
}

# ROOT becomes a fresh copy of the base, with the package lists of Debian 12 as
# installed (main, updates and security) and the host's name servers.
debian_root_fresh() {
  local root=$1
  [ -d "$root" ] && debian_root_unmount_under "$root"
  rm -rf "$root"
  mkdir -p "$(dirname "$root")"
  cp -a "$debian_root_base" "$root"
  cat >"$root/etc/apt/sources.list" <<'LIST'
deb http://deb.debian.org/debian bookworm main
deb http://deb.debian.org/debian bookworm-updates main
deb http://deb.debian.org/debian-security bookworm-security main
LIST
  cp /etc/resolv.conf "$root/etc/resolv.conf"
}

# Mounts TYPE-or-bind SOURCE at ROOT/DIR and remembers it for debian_root_cleanup.
debian_root_mount() {
  local target=$1
  shift
  mount "$@" "$target" && debian_root_mounts+=("$target")
}

# Unmounts everything debian_root_mount mounted, last first.
debian_root_cleanup() {
  local i
  for ((i = ${#debian_root_mounts[@]} - 1; i >= 0; i--)); do umount -l "${debian_root_mounts[$i]}" || true; done
  debian_root_mounts=()
}

# Runs a command in ROOT with a clean environment, in a process namespace of
# its own with its own /proc, as on a machine of its own: with the host's
# /proc, a chrooted process's /proc/PID/root cannot be opened (PipeWire then
# treats its own clients as sandboxed). VAR=VALUE words before the command
# add to or override the environment.
#
#   debian_root_run ROOT [VAR=VALUE...] COMMAND [ARG...]
debian_root_run() {
  local root=$1
  shift
  unshare --pid --fork --mount --mount-proc="$root/proc" \
    chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 PATH=/usr/sbin:/usr/bin:/sbin:/bin "$@"
}
