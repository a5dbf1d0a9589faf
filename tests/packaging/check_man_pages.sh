#!/usr/bin/env bash
# The manual pages render without a warning from man (as lintian renders them),
# and each documents every option its program's own help lists.
#
#   tests/packaging/check_man_pages.sh MAN_DIR VOSTREL_CAPTURE PUNKTRITA
set -euo pipefail
man_dir=$1
capture=$2
punktrita=$3
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

for page in "$man_dir"/vostrel.6 "$man_dir"/vostrel-capture.1 "$man_dir"/punktrita.1; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
done

# The options a program's help names (from stdout or stderr, whichever it uses).
options_of() {
  { "$@" 2>&1 || true; } | grep -o -- '--[a-z][a-z-]*' | sort -u
}
# What the page says, as text.
page_text() {
  LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$1" 2>/dev/null | col -b
}
check_page() {
  local page=$1
  shift
  local text missing=()
  text=$(page_text "$man_dir/$page")
  local options
  options=$(options_of "$@")
  [ -n "$options" ] || fail "$* lists no options"
  for option in $options; do
    grep -q -- "$option\b" <<<"$text" || missing+=("$option")
  done
  [ ${#missing[@]} -eq 0 ] || fail "$page does not document ${missing[*]} (from $*)"
}
check_page vostrel-capture.1 "$capture" --help
check_page punktrita.1 "$punktrita" --help
for command in info build preview; do
  check_page punktrita.1 "$punktrita" "$command" --help
done

# The demo's page: no options, the keys of the dialog and the show, and the one
# file it reads.
vostrel=$(page_text "$man_dir/vostrel.6")
for said in "takes no options" "Enter" "Escape" "F1" "/usr/share/wine/fonts/tahoma.ttf"; do
  grep -q -- "$said" <<<"$vostrel" || fail "vostrel.6 does not say \"$said\""
done
echo "ok"
