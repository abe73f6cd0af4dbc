#!/usr/bin/env bash
# Short libFuzzer smoke run: fuzzer, options file, seed folder, regress folder, seconds. A dictionary
# beside the options file (NAME.dict) is used when there is one.
set -euo pipefail
exe=$1 options=$2 corpus=$3 regress=$4 seconds=${5:-30}
args=()
if [ -f "$options" ]; then
  while IFS='=' read -r key value; do
    key=${key// /}; value=${value// /}
    [[ -z "$key" || "$key" == \#* || "$key" == \[* ]] && continue
    args+=("-$key=$value")
  done < "$options"
fi
dict=${options%.options}.dict
[ -f "$dict" ] && args+=("-dict=$dict")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ -d "$corpus" ] && cp -r "$corpus"/. "$work"/ 2>/dev/null || true
[ -d "$regress" ] && "$exe" "${args[@]}" -runs=0 "$regress"
"$exe" "${args[@]}" -max_total_time="$seconds" -print_final_stats=1 "$work"
