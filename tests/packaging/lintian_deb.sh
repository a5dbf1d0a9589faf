#!/usr/bin/env bash
# Debian's own checks on the .deb: no error and no warning. Informational tags
# are printed too, so the log shows what stays.
#
#   tests/packaging/lintian_deb.sh DEB_DIR
set -euo pipefail
deb=$(ls "$1"/vostrel_*_amd64.deb)
# --no-cfg: a packager's own lintianrc must not loosen the test.
lintian --no-cfg --display-info --fail-on error,warning "$deb"
echo "lintian: no error, no warning"
