#!/bin/sh
# Runs a validator on a file; the test is skipped (exit 77) on a machine without the tool.
#   run-validator.sh TOOL [ARG]... FILE
set -eu
if ! command -v "$1" >/dev/null 2>&1; then
  echo "$1 is not installed (scripts/install-deps.sh installs it)"
  exit 77
fi
exec "$@"
