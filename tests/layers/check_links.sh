#!/bin/sh
# Fails when a built library needs a library it must not, directly or through the
# libraries it needs (ldd resolves the whole tree as the loader would).
# $1: the library; $2...: what it must not need, as file-name patterns ("libzorv_ws_*").
set -eu
[ $# -ge 2 ] || { echo "usage: check_links.sh LIBRARY FORBIDDEN..." >&2; exit 2; }
lib=$1
shift
fail() { echo "check_links: $*" >&2; exit 1; }

[ -f "$lib" ] || fail "$lib does not exist"
tree=$(ldd "$lib") || fail "ldd cannot read $lib"
missing=$(printf '%s\n' "$tree" | grep 'not found' || true)
[ -z "$missing" ] || fail "$(basename "$lib") needs libraries the loader cannot find:
$missing"

status=0
for name in $(printf '%s\n' "$tree" | awk '$2 == "=>" { print $1 }'); do
  for forbidden in "$@"; do
    # shellcheck disable=SC2254
    case $name in
      $forbidden)
        echo "check_links: $(basename "$lib") links $name (forbidden: $forbidden)" >&2
        status=1
        ;;
    esac
  done
done
[ $status -eq 0 ] && echo "$(basename "$lib") links none of: $*"
exit $status
