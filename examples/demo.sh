#!/usr/bin/env bash
# Runs the host on the example project. $1: the build's output folder.
# The demo keeps its own registry file there (created on the first run with the package
# built beside the host as the one known package), never the user's.
set -euo pipefail
out=$1; shift
here=$(cd "$(dirname "$0")" && pwd)
if [ ! -x "$out/zorv" ]; then
  echo "The host is not built yet." >&2
  exit 1
fi
export ZORV_REGISTRY=${ZORV_REGISTRY:-$out/demo/registry.reg}
exec "$out/zorv" demo "$here" "$@"
