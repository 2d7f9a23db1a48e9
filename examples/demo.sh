#!/usr/bin/env bash
# Runs the host on the example project. $1: the build's output folder.
set -euo pipefail
out=$1; shift
here=$(cd "$(dirname "$0")" && pwd)
if [ ! -x "$out/zorv" ]; then
  echo "The host is not built yet." >&2
  exit 1
fi
exec "$out/zorv" demo "$here" "$@"
