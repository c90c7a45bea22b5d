#!/bin/sh
# Runs one test program in a private home: its own program directory, settings hives, data, state
# and runtime folders, all removed afterwards, so that no test sees the user's real files.
root=$(mktemp -d "${TMPDIR:-/tmp}/pixmere-test.XXXXXX") || exit 1
trap 'rm -rf "$root"' EXIT INT TERM
mkdir -p "$root/home" "$root/program" "$root/config" "$root/data" "$root/state" "$root/runtime" "$root/tmp"
chmod 700 "$root/runtime"
export HOME="$root/home"
export PIXMERE_HOME="$root/program/"
export XDG_CONFIG_HOME="$root/config"
export XDG_DATA_HOME="$root/data"
export XDG_STATE_HOME="$root/state"
export XDG_RUNTIME_DIR="$root/runtime"
export ZEMBRANT_MACHINE_HIVE="$root/config/machine.hive"
export TMPDIR="$root/tmp"
# A program named by a relative path is found from where the script was called.
case "$1" in
  */*) [ "${1#/}" = "$1" ] && { program="$PWD/$1"; shift; set -- "$program" "$@"; } ;;
esac
cd "$root/home" || exit 1
"$@"
