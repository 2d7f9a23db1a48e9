#!/usr/bin/env bash
# Runs the host on the example project. $1: the build's output folder.
# The demo keeps its own registry file there (created on the first run with the package
# built beside the host as the one known package), never the user's.
# First the IDE's life with the package (zorv demo), then each command of the ZORV menu
# at work on the project (examples/tour.lua through zorv run; it saves nothing).
set -euo pipefail
out=$1; shift
here=$(cd "$(dirname "$0")" && pwd)
if [ ! -x "$out/zorv" ]; then
  echo "The host is not built yet." >&2
  exit 1
fi
export ZORV_REGISTRY=${ZORV_REGISTRY:-$out/demo/registry.reg}
"$out/zorv" demo "$here" "$@"
echo
echo "The ZORV menu at work: zorv run examples/tour.lua examples/Project1.dpr"
"$out/zorv" run "$here/tour.lua" "$here/Project1.dpr" | sed 's/^/  /'
