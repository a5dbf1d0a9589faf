#!/usr/bin/env bash
# Checks what a desktop and apt will see in the .deb that make_deb.sh made and
# unpacked.
#
#   tests/packaging/check_deb.sh DEB_DIR
set -euo pipefail
work=$1
deb=$(ls "$work"/vostrel_*_amd64.deb)
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

doc=$work/root/usr/share/doc/vostrel
for f in usr/share/applications/se.brasmo.vostrel.desktop \
  usr/share/doc/vostrel/copyright usr/share/doc/vostrel/LICENSE usr/share/doc/vostrel/changelog.gz \
  usr/share/doc/vostrel/HERSHEY-FONTS.txt usr/share/doc/vostrel/FILE_ID.DIZ \
  usr/share/man/man6/vostrel.6.gz usr/share/man/man1/vostrel-capture.1.gz \
  usr/share/man/man1/punktrita.1.gz; do
  [ -f "$work/root/$f" ] || fail "missing /$f"
done
# A games package keeps its programs in /usr/games and nothing in /usr/bin.
for program in vostrel vostrel-capture punktrita; do
  [ -x "$work/root/usr/games/$program" ] || fail "no executable /usr/games/$program"
done
[ ! -e "$work/root/usr/bin" ] || fail "/usr/bin holds $(ls "$work/root/usr/bin")"

# The changelog's newest entry is this package's version.
changelog_version=$(dpkg-parsechangelog -l "$doc/changelog.gz" -S Version)
[ "$changelog_version" = "$(dpkg-deb -f "$deb" Version)" ] ||
  fail "changelog.gz is at $changelog_version, the package at $(dpkg-deb -f "$deb" Version)"

# The copyright file is machine-readable, and every licence it names is given.
/usr/bin/python3 - "$doc/copyright" <<'PY' || fail "copyright is not a complete DEP-5 file"
import re, sys
import debian.copyright as dep5
copyright = dep5.Copyright(open(sys.argv[1], encoding="utf-8"), strict=True)
given = {p.license.synopsis for p in copyright.all_license_paragraphs()}
for files in copyright.all_files_paragraphs():
    for name in re.split(r"\s+(?:and|or)\s+", files.license.synopsis):
        if name not in given and not files.license.text:
            sys.exit(f"{' '.join(files.files)}: licence {name} has no text")
PY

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

desktop=$work/root/usr/share/applications/se.brasmo.vostrel.desktop
desktop-file-validate "$desktop" || fail "desktop entry does not validate"
grep -qx 'Exec=/usr/games/vostrel' "$desktop" || fail "desktop entry does not start /usr/games/vostrel"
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
for lib in $(objdump -p "$work"/root/usr/games/* | awk '/NEEDED/ {print $2}'); do
  path=$(echo "$cache" | awk -v l="$lib" '$1 == l && /x86-64/ {print $NF}' | sed -n 1p)
  [ -n "$path" ] || fail "cannot find $lib"
  owner=$(dpkg -S "$path" 2>/dev/null || dpkg -S "$(readlink -f "$path")" 2>/dev/null) ||
    fail "no package owns $path"
  owner=${owner%%:*}
  grep -qx "$owner" <<<"$names" || fail "$lib ($path) comes from \"$owner\", which Depends lacks"
  echo "$lib: $owner"
done
echo "ok"
