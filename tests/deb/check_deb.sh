#!/bin/sh
# The Debian package (./dev deb), built from this build with CPack and unpacked into a
# root of the test's own: its files where Debian keeps them, the run-time libraries it
# needs among its dependencies, and its zorv run by ordinary users, each of whom gets a
# package folder and tables of his own. As root, the users are two unnamed ones (setpriv);
# otherwise the user running the test, with two homes. Exit 77 (skipped) without cpack
# or dpkg-deb.
# $1: the build folder, $2: a folder of the test's own.
set -eu
build=$1 work=$2
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null 2>&1 || { echo "no $tool"; exit 77; }
done
fail() { echo "check_deb: $*" >&2; exit 1; }
rm -rf "$work"
mkdir -p "$work"
cpack --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(ls "$work"/package/zorv_*_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || { cat "$work/cpack.log"; fail "no zorv_VERSION_ARCH.deb made"; }
echo "built $(basename "$deb")"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for library in libicu libpugixml liblua5.4 libstdc++6 libc6; do
  case $depends in *"$library"*) ;; *) fail "the package does not depend on $library" ;; esac
done

root=$work/root
dpkg-deb -x "$deb" "$root"
for file in usr/bin/zorv usr/lib/zorv/zorv usr/lib/zorv/ZORVIDEx_1.bpl usr/lib/zorv/libzorv_rtl.so \
            usr/share/zorv/ZORVIDEx_msg.xml usr/share/zorv/ZORVIDEx_Config.xml usr/share/zorv/translations/en.po; do
  [ -e "$root/$file" ] || fail "the package has no /$file"
done
[ ! -e "$root/usr/lib/zorv/ZORVIDEx_msg.xml" ] || fail "tables in /usr/lib/zorv, where users cannot write them"
# Nothing in it may be written by the users who run it.
chmod -R a+rX,go-w "$work"
# As root, the unnamed users must reach the unpacked root: a checkout in root's own home
# (mode 700 on Debian) keeps them out, whatever the test's folder allows.
if [ "$(id -u)" -eq 0 ] && ! setpriv --reuid=65534 --regid=65534 --clear-groups test -x "$root/usr/bin"; then
  echo "another user cannot reach $root (a checkout in a private folder): skipped"
  exit 77
fi

# run HOME COMMAND...: zorv of the unpacked root as the test's user of that home.
run() {
  home=$1; shift
  if [ "$(id -u)" -eq 0 ]; then
    uid=$(stat -c %u "$home")
    env -i HOME="$home" PATH=/usr/bin:/bin setpriv --reuid="$uid" --regid="$uid" --clear-groups \
      "$root/usr/bin/zorv" "$@"
  else
    env -i HOME="$home" PATH=/usr/bin:/bin "$root/usr/bin/zorv" "$@"
  fi
}
uid=65534
for user in ana rui; do
  home=$work/home-$user
  mkdir -p "$home"
  [ "$(id -u)" -eq 0 ] && chown "$uid:$uid" "$home" && uid=$((uid - 1))
  listed=$(run "$home" packages) || fail "$user: zorv packages failed: $listed"
  echo "$user: $listed"
  own=$home/.local/share/zorv
  printf '%s\n' "$listed" | grep -qxF "$own/ZORVIDEx_1.bpl" || fail "$user: his package folder is not the known package"
  printf '%s\n' "$listed" | grep -qx '  loaded' || fail "$user: the package does not load"
  cmp -s "$own/ZORVIDEx_msg.xml" "$root/usr/share/zorv/ZORVIDEx_msg.xml" || fail "$user: no copy of the shipped texts"
  # His tables are his to change: a snippet added goes into his folder only.
  echo "ShowMessage('$user');" > "$home/trecho.pas"
  [ "$(id -u)" -eq 0 ] && chown "$(stat -c %u "$home")" "$home/trecho.pas"
  run "$home" snippets add --group 2 --description "de $user" "$home/trecho.pas" >/dev/null || fail "$user: snippets add failed"
  grep -q "de $user" "$own/ZORVIDEx_CodeSnippets.xml" || fail "$user: the snippet is not in his table"
done
! grep -q "de ana" "$work/home-rui/.local/share/zorv/ZORVIDEx_CodeSnippets.xml" || fail "rui's table has ana's snippet"
! grep -qE "de (ana|rui)" "$root/usr/share/zorv/ZORVIDEx_CodeSnippets.xml" || fail "a user's snippet reached the shipped table"
echo "Debian package ok"
