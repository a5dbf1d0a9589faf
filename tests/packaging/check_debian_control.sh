#!/usr/bin/env bash
# The quick .deb that cpack makes for the tests and the package that debian/
# builds must describe the same package: one may not gain a dependency, a
# section or a description line the other lacks.
#
#   tests/packaging/check_debian_control.sh DEB_DIR SOURCE_DIR
set -euo pipefail
deb=$(ls "$1"/vostrel_*_amd64.deb)
dpkg-deb -f "$deb" >"$1/cpack-control"
/usr/bin/python3 - "$1/cpack-control" "$2/debian/control" <<'PY'
import re
import sys
from debian import deb822


def names(field):
    """The package names of a relationship field, without versions."""
    return {re.sub(r"\s*\(.*\)", "", p).strip() for p in field.split(",") if p.strip()}


cpack = deb822.Deb822(open(sys.argv[1], encoding="utf-8"))
paragraphs = list(deb822.Deb822.iter_paragraphs(open(sys.argv[2], encoding="utf-8")))
source, binary = paragraphs[0], paragraphs[1]
faults = []
for field in ("Recommends", "Suggests", "Description"):
    if binary.get(field, "").strip() != cpack.get(field, "").strip():
        faults.append(f"{field}: debian/control has {binary.get(field)!r}, cpack {cpack.get(field)!r}")
for field in ("Section", "Maintainer"):
    if source[field] != cpack[field]:
        faults.append(f"{field}: debian/control has {source[field]!r}, cpack {cpack[field]!r}")
# debian/control names only what dpkg-shlibdeps cannot find; cpack's Depends
# holds those and the shared libraries.
listed = {n for n in names(binary["Depends"]) if not n.startswith("${")}
missing = listed - names(cpack["Depends"])
if missing:
    faults.append(f"Depends: cpack lacks {sorted(missing)} that debian/control lists")
for fault in faults:
    print("FAIL:", fault, file=sys.stderr)
sys.exit(1 if faults else 0)
PY
echo "debian/control and the cpack package agree"
