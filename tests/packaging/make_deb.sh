#!/usr/bin/env bash
# Makes the .deb from a built tree, as `cpack` does, into OUT_DIR and unpacks it
# into OUT_DIR/root for the checks that follow.
#
#   tests/packaging/make_deb.sh BUILD_DIR OUT_DIR
set -euo pipefail
build=$1
out=$2
rm -rf "$out"
mkdir -p "$out"
cpack --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
  { cat "$out/cpack.log" >&2; echo "FAIL: cpack" >&2; exit 1; }
deb=$(ls "$out"/vostrel_*_amd64.deb) || { echo "FAIL: no vostrel_*_amd64.deb" >&2; exit 1; }
dpkg-deb -x "$deb" "$out/root"
echo "$deb"
