#!/usr/bin/env bash
# Which paths a fuzz target touches: runs it under strace for RUNS inputs from a copy of its seeds and lists
# every path the target itself named outside that copy and its private scratch folder (/dev/shm/nvx-fuzz-*),
# then the calls among them that write, make or remove something. The loader's libraries, /proc/self and
# the /dev/null that libFuzzer opens for -close_fd_mask are expected; anything else is a finding.
# Usage: check-paths.sh BUILD_DIR TARGET [RUNS]   (needs strace)
set -uo pipefail
build=$(cd "$1" && pwd) name=$2 runs=${3:-2000}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$here/corpus/$name" "$work/c"
args=(-runs="$runs" -close_fd_mask=3)
[ -f "$here/$name.dict" ] && args+=(-dict="$here/$name.dict")
# LeakSanitizer does not run under ptrace.
(cd "$work" && ASAN_OPTIONS=detect_leaks=0 strace -f -qq -y -e trace=%file -o trace.txt \
  "$build/fuzz/fuzz_$name" "${args[@]}" c > out.txt 2>&1)
grep -E '^Done' "$work/out.txt" || { echo "$name: the run failed:"; tail -n 20 "$work/out.txt"; exit 1; }
# Only the target's own process: libFuzzer starts llvm-symbolizer for its NEW_FUNC lines.
pid=$(head -n1 "$work/trace.txt" | cut -d' ' -f1)
grep "^$pid " "$work/trace.txt" | grep -v -E '"c(/[^"]*)?"|/dev/shm/nvx-fuzz-|"/dev/shm"' > "$work/outside.txt"
echo "$name: paths outside the seeds and the scratch folder:"
grep -oE '^[0-9]+ +[a-z0-9_]+\((AT_FDCWD(<[^>]*>)?, )?"[^"]+"' "$work/outside.txt" | sed -E 's/^[0-9]+ +/  /; s/AT_FDCWD<[^>]*>/AT_FDCWD/' |
  sort | uniq -c
echo "$name: writes, made or removed files among them:"
grep -E 'O_WRONLY|O_RDWR|O_CREAT|mkdir|unlink|rename|rmdir|truncate|(^|[^a-z])(sym)?link(at)?\(' "$work/outside.txt" |
  grep -v '"/dev/null", O_WRONLY|O_CREAT|O_TRUNC' | sed 's/^/  /'
true
