#!/bin/sh
# Runs one script through zorv run on a fresh copy of the example project, with a
# registry file of its own (created on the first run with the package built beside
# the host as the known package).
# $1: zorv, $2: the script, $3: the example project's folder, $4: a folder for the copy.
set -eu
zorv=$1 script=$2 examples=$3 work=$4
rm -rf "$work"
mkdir -p "$work/project"
cp "$examples"/*.dpr "$examples"/*.pas "$examples"/*.dfm "$work/project/"
ZORV_REGISTRY=$work/registry.reg exec "$zorv" run --timeout 120 "$script" "$work/project/Project1.dpr"
