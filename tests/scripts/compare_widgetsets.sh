#!/bin/sh
# Runs one script through zorv run on the headless widgetset and then on real Qt
# windows (--widgetset qt, offscreen), each on a fresh copy of the example project in the
# same folder, and fails unless both print the same (output, errors, exit code).
# $1: zorv, $2: the script, $3: the example project's folder, $4: a folder for the copy.
set -u
zorv=$1 script=$2 examples=$3 work=$4
here=$(dirname "$0")
results=$work.results
rm -rf "$results"
mkdir -p "$results"
for widgetset in headless qt; do
  "$here/run_script.sh" "$zorv" "$script" "$examples" "$work" --widgetset $widgetset \
    >"$results/$widgetset.out" 2>"$results/$widgetset.err"
  echo $? >"$results/$widgetset.code"
done
status=0
for part in out err code; do
  if ! diff -u "$results/headless.$part" "$results/qt.$part"; then
    echo "$(basename "$script"): headless and qt differ ($part)" >&2
    status=1
  fi
done
[ "$(cat "$results/headless.code")" = 0 ] || { echo "$(basename "$script") failed headless" >&2; status=1; }
exit $status
