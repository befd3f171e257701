#!/usr/bin/env bash
# Runs an ecosystem's own checker on one of the files the game installs;
# skips (77) only when the checker is not installed at all.
# Usage: validate.sh <checker> [arguments...]
set -uo pipefail
command -v "$1" >/dev/null || { echo "SKIP: $1 is not installed"; exit 77; }
if [ "$1" = groff ]; then
  # groff reports questionable input as warnings and still succeeds.
  out=$("$@" 2>&1) || { echo "$out"; exit 1; }
  [ -z "$out" ] || { echo "$out"; exit 1; }
  exit 0
fi
exec "$@"
