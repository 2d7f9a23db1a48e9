#!/bin/sh
# Runs one script through zorv run on a fresh copy of the example project and of the
# package built beside the host (its .bpl and its tables), registered as the only known
# package in a registry file of the run's own: a script that edits the package's tables
# leaves the build's copies alone. Drive C: is the package's folder, so a script can put
# the harvest's marker file C:\zorv.txt there (tables.folder() .. "/zorv.txt").
# $1: zorv, $2: the script, $3: the example project's folder, $4: a folder for the copy;
# any further arguments go to zorv run (--widgetset qt).
set -eu
zorv=$1 script=$2 examples=$3 work=$4
shift 4
rm -rf "$work"
mkdir -p "$work/project" "$work/package"
cp "$examples"/*.dpr "$examples"/*.pas "$examples"/*.dfm "$work/project/"
out=$(dirname "$zorv")
cp "$out/ZORVIDEx_1.bpl" "$out"/ZORVIDEx_*.xml "$work/package/"
printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Borland\\Delphi\\6.0\\Known Packages]\r\n"%s"="ZORVIDExperts 1.2"\r\n' \
  "$work/package/ZORVIDEx_1.bpl" >"$work/registry.reg"
# The run's temporary folder inside the copy, not the system's.
mkdir -p "$work/tmp"
ZORV_DRIVE_C=$work/package ZORV_REGISTRY=$work/registry.reg TMPDIR=$work/tmp exec "$zorv" run --timeout 120 "$@" "$script" "$work/project/Project1.dpr"
