#!/bin/sh
# One fuzz target's short run: FUZZ_SECONDS (10 by default) from its seed corpus.
# $1: the target, $2: its seed corpus (may be missing), $3: a folder of the run's own,
# which gets the inputs it finds (corpus/), crash artifacts, its log and a temporary
# folder for the target's scratch files; $4: the words of its grammar (may be missing).
set -eu
target=$1 seeds=$2 work=$3 dict=${4:-}
rm -rf "$work/tmp"
mkdir -p "$work/corpus" "$work/tmp"
[ -d "$seeds" ] || seeds=
[ -f "$dict" ] && dict="-dict=$dict" || dict=
export TMPDIR="$work/tmp"
if "$target" -max_total_time="${FUZZ_SECONDS:-10}" -print_final_stats=0 -artifact_prefix="$work/" $dict \
     "$work/corpus" $seeds >"$work/log" 2>&1; then
  echo "$(basename "$target"): ran ${FUZZ_SECONDS:-10}s"
else
  tail -n 40 "$work/log"
  echo "$(basename "$target") failed; crash input in $work/" >&2
  exit 1
fi
