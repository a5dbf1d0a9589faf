#!/usr/bin/env bash
# The metainfo as software centres read it from the installed tree: valid on its
# own, and pointing at the desktop entry and programs the package really holds.
#
#   tests/packaging/appstream_deb.sh DEB_DIR
set -euo pipefail
root=$1/root
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

metainfo=$(ls "$root"/usr/share/metainfo/*.metainfo.xml)
appstreamcli validate --no-net --pedantic "$metainfo"
# validate-tree also checks the metainfo against the desktop entry it launches.
appstreamcli validate-tree --no-net "$root"

id=$(xmllint --xpath 'string(/component/id)' "$metainfo")
[ "$(basename "$metainfo")" = "$id.metainfo.xml" ] || fail "$metainfo is not named after its id $id"
launchable=$(xmllint --xpath 'string(/component/launchable[@type="desktop-id"])' "$metainfo")
[ "$launchable" = "$id.desktop" ] || fail "launchable $launchable is not the desktop entry $id.desktop"
[ -f "$root/usr/share/applications/$launchable" ] || fail "no desktop entry $launchable"
for binary in $(xmllint --xpath '/component/provides/binary/text()' "$metainfo"); do
  [ -x "$root/usr/games/$binary" ] || fail "provides $binary, which the package lacks"
done

# The release the metainfo names is the package's version.
version=$(xmllint --xpath 'string(/component/releases/release[1]/@version)' "$metainfo")
[ "$version" = "$(dpkg-deb -f "$1"/vostrel_*_amd64.deb Version)" ] ||
  fail "metainfo release $version is not the package's version"
# The screenshots are the README's pictures, under the address they are published at.
for picture in dialog show; do
  xmllint --xpath "/component/screenshots/screenshot/image/text()" "$metainfo" |
    grep -q "/$picture\.png$" || fail "no screenshot of docs/$picture.png"
done
echo "ok: $id"
