#!/bin/sh
# ./dev install's layout: installed into a fresh prefix, zorv runs from any folder through
# PREFIX/bin, its first run registers the installed package, and an install over it keeps
# a table the user changed. $1: the build folder, $2: a folder for the prefix.
set -eu
build=$1 work=$2
rm -rf "$work"
mkdir -p "$work"
prefix=$work/prefix
lib=$prefix/lib/zorv
fail() { echo "check_install: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
cd /
export ZORV_REGISTRY="$work/registry.reg"
listed=$("$prefix/bin/zorv" packages)
echo "$listed"
printf '%s\n' "$listed" | grep -qxF "$lib/ZORVIDEx_1.bpl" || fail "the installed package is not the known one"
printf '%s\n' "$listed" | grep -qx '  loaded' || fail "the installed package does not load"

echo '<!-- changed by the user -->' >> "$lib/ZORVIDEx_Config.xml"
cmake --install "$build" --prefix "$prefix" >/dev/null
grep -q 'changed by the user' "$lib/ZORVIDEx_Config.xml" || fail "a changed table was replaced"
[ -f "$lib/ZORVIDEx_Config.xml.new" ] || fail "the shipped table was not put beside the changed one"
[ ! -e "$lib/ZORVIDEx_msg.xml.new" ] || fail "an unchanged table was treated as changed"
[ -f "$lib/translations/en.po" ] || fail "the English translation is not installed"
echo "install layout ok"
