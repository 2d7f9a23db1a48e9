#!/bin/sh
# Output that cannot be written fails the command (exit 1, said on stderr), whether it all
# waits in zorv's output buffer until the end or fills the buffer many times first.
# Usage: check_full_disk.sh ZORV EXAMPLES_FOLDER
set -u
zorv=$1 examples=$2
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
# A table whose rows print to about 200 KB.
{
  printf '<?xml version="1.0" standalone="yes"?><DATAPACKET Version="2.0"><METADATA><FIELDS>'
  printf '<FIELD attrname="N" fieldtype="string" WIDTH="60"/></FIELDS><PARAMS/></METADATA><ROWDATA>'
  i=0
  while [ $i -lt 8000 ]; do
    printf '<ROW N="row %d of a table larger than the buffer"/>' $i
    i=$((i + 1))
  done
  printf '</ROWDATA></DATAPACKET>'
} >"$dir/large.xml"
status=0
check() {
  err=$("$@" 2>&1 >/dev/full)
  code=$?
  case $code:$err in
    1:*"the output could not be written"*) ;;
    *) echo "FAIL: $* > /dev/full: exit $code, stderr: $err"; status=1 ;;
  esac
}
check "$zorv" inspect "$examples/Project1.dpr"
check "$zorv" table "$dir/large.xml"
# The same large output written whole to a file.
"$zorv" table "$dir/large.xml" >"$dir/out.txt" || status=1
[ "$(wc -l <"$dir/out.txt")" -eq 8001 ] || { echo "FAIL: the large table printed $(wc -l <"$dir/out.txt") lines"; status=1; }
exit $status
