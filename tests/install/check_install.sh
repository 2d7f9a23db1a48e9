#!/bin/sh
# ./dev install's layout: installed into a fresh prefix, zorv runs from any folder through
# PREFIX/bin, its first run registers the installed package, and an install over it keeps
# a table the user changed, a torn table is replaced, and installs killed midway leave
# every file whole. $1: the build folder, $2: a folder for the prefix.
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
# Where the build has the Qt module, the installed zorv finds it beside itself.
if [ -f "$build/out/libzorv_qt.so" ]; then
  printf 'print("on qt")\n' > "$work/qt.lua"
  [ "$("$prefix/bin/zorv" run --no-packages --widgetset qt "$work/qt.lua")" = "on qt" ] ||
    fail "the installed zorv does not run a script on Qt"
fi

echo '<!-- changed by the user -->' >> "$lib/ZORVIDEx_Config.xml"
cmake --install "$build" --prefix "$prefix" >/dev/null
grep -q 'changed by the user' "$lib/ZORVIDEx_Config.xml" || fail "a changed table was replaced"
[ -f "$lib/ZORVIDEx_Config.xml.new" ] || fail "the shipped table was not put beside the changed one"
[ ! -e "$lib/ZORVIDEx_msg.xml.new" ] || fail "an unchanged table was treated as changed"
[ -f "$lib/translations/en.po" ] || fail "the English translation is not installed"
[ ! -e "$lib/.zorv-install" ] || fail "the install left its staging folder"

# A table left torn (by an earlier install killed while copying it, say) is no change of
# the user's: it is replaced, and kept aside.
size=$(wc -c < "$lib/ZORVIDEx_Nom.xml")
head -c $((size / 2)) "$lib/ZORVIDEx_Nom.xml" > "$lib/torn" && mv "$lib/torn" "$lib/ZORVIDEx_Nom.xml"
cmake --install "$build" --prefix "$prefix" >/dev/null
cmp -s "$lib/ZORVIDEx_Nom.xml" "$lib/.shipped/ZORVIDEx_Nom.xml" || fail "a torn table was kept as a changed one"
[ ! -e "$lib/ZORVIDEx_Nom.xml.new" ] || fail "a torn table was taken for a changed one"
[ -f "$lib/ZORVIDEx_Nom.xml.unreadable" ] || fail "the torn table was not kept aside"

# The moment between putting a table in place and keeping its shipped copy, which a kill
# rarely hits: the table, as this install ships it, is no change of the user's.
rm "$lib/.shipped/ZORVIDEx_msg.xml"
cmake --install "$build" --prefix "$prefix" >/dev/null
[ ! -e "$lib/ZORVIDEx_msg.xml.new" ] || fail "a table as shipped, without its shipped copy, was taken for a changed one"

# Installs killed at any moment leave every file whole: the next install finds no table
# changed, and zorv runs.
kills=$work/kills
for delay in 0.05 0.1 0.15 0.2 0.3 0.4; do
  cmake --install "$build" --prefix "$kills" >/dev/null 2>&1 &
  sleep "$delay"
  kill -9 $! 2>/dev/null || true
  wait $! 2>/dev/null || true
  for table in "$kills"/lib/zorv/*.xml; do
    [ -f "$table" ] || continue
    grep -q '</DATAPACKET>' "$table" || fail "a killed install left $table torn"
  done
done
cmake --install "$build" --prefix "$kills" >/dev/null
ls "$kills"/lib/zorv/*.new >/dev/null 2>&1 && fail "after a killed install, a shipped table was taken for a changed one"
"$kills/bin/zorv" packages >/dev/null || fail "zorv does not run after a killed install"
echo "install layout ok"
