#!/usr/bin/env bash
# Every test of a build has exactly one kind label (cmake/VostrelTest.cmake):
# lists the tests with none and those with two.
#
#   check_kinds.sh CTEST BUILD-DIR KIND...
set -euo pipefail
ctest=$1 build=$2
shift 2
kinds=("$@")
names() {  # the names of the tests ctest selects with the options "$@"
  "$ctest" --test-dir "$build" -N "$@" | sed -n 's/^ *Test *#[0-9]*: //p'
}
any=$(IFS='|'; echo "^(${kinds[*]})\$")
failures=0
total=$(names | wc -l)
[ "$total" -gt 0 ] || { echo "FAIL: no tests listed in $build"; exit 1; }
none=$(names -LE "$any")
if [ -n "$none" ]; then
  echo "FAIL: tests without a kind (one of ${kinds[*]}):"
  sed 's/^/  /' <<<"$none"
  failures=1
fi
for ((i = 0; i < ${#kinds[@]}; i++)); do
  for ((j = i + 1; j < ${#kinds[@]}; j++)); do
    both=$(names -L "^${kinds[i]}\$" -L "^${kinds[j]}\$")
    [ -z "$both" ] && continue
    echo "FAIL: tests of two kinds, ${kinds[i]} and ${kinds[j]}:"
    sed 's/^/  /' <<<"$both"
    failures=1
  done
done
[ "$failures" = 0 ] && echo "ok: each of $total tests has one kind"
exit "$failures"
