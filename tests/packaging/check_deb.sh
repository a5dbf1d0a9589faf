#!/usr/bin/env bash
# Makes the .deb from a built tree into a scratch folder and checks what a
# desktop and apt will see in it.
#
#   tests/packaging/check_deb.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack"; }
deb=$(ls "$work"/vostrel_*_amd64.deb) || fail "no vostrel_*_amd64.deb"
dpkg-deb -x "$deb" "$work/root"

for f in usr/bin/vostrel usr/bin/vostrel-capture usr/share/applications/vostrel.desktop \
  usr/share/doc/vostrel/copyright usr/share/doc/vostrel/LICENSE \
  usr/share/doc/vostrel/HERSHEY-FONTS.txt usr/share/doc/vostrel/FILE_ID.DIZ; do
  [ -f "$work/root/$f" ] || fail "missing /$f"
done
[ -x "$work/root/usr/bin/vostrel" ] || fail "vostrel is not executable"

# FILE_ID.DIZ: plain ASCII, at most 40 columns, as the archive sites show it.
diz=$work/root/usr/share/doc/vostrel/FILE_ID.DIZ
if LC_ALL=C grep -n '[^ -~]' "$diz"; then fail "FILE_ID.DIZ holds a tab or a non-ASCII byte"; fi
wide=$(awk 'length($0) > 40 {print NR ": " length($0)}' "$diz")
[ -z "$wide" ] || fail "FILE_ID.DIZ lines wider than 40 columns: $wide"

# One icon a theme size, each of its own size, with alpha for the rounded corners.
for size in 16 32 48 64 128 256; do
  icon=$work/root/usr/share/icons/hicolor/${size}x${size}/apps/vostrel.png
  [ -f "$icon" ] || fail "no ${size}x${size} icon"
  got=$(identify -format '%wx%h %[channels]' "$icon")
  [ "$got" = "${size}x${size} srgba" ] || fail "${size}x${size} icon is $got"
done

desktop=$work/root/usr/share/applications/vostrel.desktop
desktop-file-validate "$desktop" || fail "desktop entry does not validate"
grep -qx 'Exec=vostrel' "$desktop" || fail "desktop entry does not start vostrel"
grep -qx 'Icon=vostrel' "$desktop" || fail "desktop entry does not name the icon"

# Depends: every library the executables link, by its Debian package, and the
# OpenGL libraries SDL opens at run time; never a -dev package.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
names=$(echo "$depends" | tr ',' '\n' | sed 's/^ *//; s/ .*//')
for package in libc6 libstdc++6 libsdl2-2.0-0 libfltk1.3 libmpg123-0 libfontconfig1 libopengl0 \
  libgl1 libegl1 zlib1g; do
  grep -qx "$package" <<<"$names" || fail "Depends lacks $package"
done
if grep -q -- "-dev$" <<<"$names"; then fail "Depends names a -dev package"; fi
# Each linked library's package must be in Depends: ask dpkg which package owns it.
cache=$(ldconfig -p)
for lib in $(objdump -p "$work/root/usr/bin/vostrel" "$work/root/usr/bin/vostrel-capture" | awk '/NEEDED/ {print $2}'); do
  path=$(echo "$cache" | awk -v l="$lib" '$1 == l && /x86-64/ {print $NF}' | sed -n 1p)
  [ -n "$path" ] || fail "cannot find $lib"
  owner=$(dpkg -S "$path" 2>/dev/null || dpkg -S "$(readlink -f "$path")" 2>/dev/null) ||
    fail "no package owns $path"
  owner=${owner%%:*}
  grep -qx "$owner" <<<"$names" || fail "$lib ($path) comes from \"$owner\", which Depends lacks"
  echo "$lib: $owner"
done
echo "ok"
