#!/usr/bin/env bash
# Long fuzzing: runs every libFuzzer target of a build for SECONDS each, JOBS at a time, and prints the
# executions and coverage each reached. Usage: fuzz-long.sh BUILD_DIR SECONDS JOBS [TARGET...]
# Each target works in BUILD_DIR/fuzz-long/NAME/: its corpus (the seeds plus what earlier runs found, kept
# from run to run), its log, and the inputs that crashed or hung (crash-*, timeout-*, oom-*), which
# belong in fuzz/regress/NAME/ once the fault is fixed. The status is 1 when any target failed.
set -uo pipefail
build=$1 seconds=$2 jobs=$3
shift 3
here=$(cd "$(dirname "$0")" && pwd)
out=$build/fuzz-long
mkdir -p "$out"
out=$(cd "$out" && pwd)

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in "$here"/*.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi

# One target: the regress inputs once, then SECONDS of fuzzing from the corpus.
run_one() {
  local name=$1 exe=$build/fuzz/fuzz_$1 dir=$out/$1 options=$here/$1.options
  mkdir -p "$dir/corpus"
  [ -d "$here/corpus/$name" ] && cp -r "$here/corpus/$name"/. "$dir/corpus"/
  local args=(-timeout=30)
  if [ -f "$options" ]; then
    while IFS='=' read -r key value; do
      key=${key// /}; value=${value// /}
      [[ -z "$key" || "$key" == \#* || "$key" == \[* ]] && continue
      args+=("-$key=$value")
    done < "$options"
  fi
  [ -f "$here/$name.dict" ] && args+=("-dict=$here/$name.dict")
  local regress=$here/regress/$name
  {
    { [ ! -d "$regress" ] || "$exe" "${args[@]}" -runs=0 "$regress"; } &&
      "$exe" "${args[@]}" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$dir/" "$dir/corpus"
  } > "$dir/log.txt" 2>&1
  echo $? > "$dir/status"
}
export -f run_one
export build out here seconds

rm -f "$out"/*/status
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one {}'

# The table: executions and the last coverage line of each log.
failed=0
printf '%-18s %12s %8s %8s %8s %12s  %s\n' target executions exec/s cov ft corpus result
for name in "${targets[@]}"; do
  dir=$out/$name log=$out/$name/log.txt
  status=$(cat "$dir/status" 2>/dev/null || echo "?")
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n1)
  last=$(grep -E '^#[0-9]+.*cov: ' "$log" | tail -n1)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  corp=$(sed -n 's/.* corp: \([0-9]*\/[0-9a-zA-Z]*\).*/\1/p' <<<"$last")
  result=ok
  if [ "$status" != 0 ]; then
    result="FAILED (status $status; see $log)"
    failed=1
  fi
  printf '%-18s %12s %8s %8s %8s %12s  %s\n' "$name" "${execs:--}" "${rate:--}" "${cov:--}" "${ft:--}" "${corp:--}" \
    "$result"
done
exit $failed
