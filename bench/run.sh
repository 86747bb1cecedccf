#!/usr/bin/env bash
# Whole-process timing of hwkref against general-purpose peers, file to file,
# and timing of its conversion alone.
#
#   bench/run.sh [--quick] [--mib N] [--out DIR] [HWKREF]
#
# HWKREF is the program under test (first argument, else $HWKREF, else
# build/hwkref). Its build folder, configured with
# -DHWKREF_BUILD_BENCHMARKS=ON, also holds bench/hwkref_which_path, which
# names the converter's path the program takes on this processor (it links
# the same selection code), bench/hwkref_kernel_bench, which times the
# conversion alone, and tests/hwkref_model (bench/hwkref_model in a build
# without tests), the byte-at-a-time model of the rules.
#
# The corpora are made by make_corpora.py in $DATA_DIR (default bench/data,
# git-ignored) and reused while what they are made from is unchanged. Before
# anything is timed, hwkref's output for each whole corpus is compared with
# the model's, and the perl one-liner's with hwkref's on samples: any
# difference stops the run. The perl one-liner is the same job done with a
# general-purpose tool; nkf does the nearest job (it makes half-width
# katakana full-width and can end lines with CR LF); unix2dos and iconv each
# do a part of it. Raw results go to $DATA_DIR/results (or
# quick-results); report.py then writes RESULTS.md and results.svg, to bench/
# for a full run and beside the raw results for --quick, unless --out says
# otherwise.
#
# --quick: 1 MiB corpora and a few runs, as a smoke test of the harness.
# --mib N: corpora of N MiB (default 64) in $DATA_DIR/mibN, for a machine
# that cannot afford the full run; the report says which size it had.
#
# On a processor that has the AVX-512 path, the program is also built from
# this source tree with -DHWKREF_WIDEST_PATH=avx2 (in $DATA_DIR/build-avx2),
# and its whole runs are timed beside the program's: most desktop processors
# take the AVX2 path.
#
# Needs the packages listed under `need` below; run as root, it installs the
# missing ones with apt-get, else it names them and stops.
set -euo pipefail

BENCH_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ROOT_DIR=$(dirname "$BENCH_DIR")

quick=0
mib_arg=
out_dir=
hwkref=${HWKREF:-}
while (($#)); do
  case $1 in
    --quick) quick=1 ;;
    --mib) mib_arg=$2; shift ;;
    --mib=*) mib_arg=${1#--mib=} ;;
    --out) out_dir=$2; shift ;;
    --out=*) out_dir=${1#--out=} ;;
    -h|--help) awk 'NR > 1 && !/^#/ { exit } NR > 1 { sub(/^# ?/, ""); print }' "$0"; exit 0 ;;
    -*) echo "run.sh: unknown option $1" >&2; exit 2 ;;
    *) hwkref=$1 ;;
  esac
  shift
done
hwkref=${hwkref:-$ROOT_DIR/build/hwkref}

DATA_DIR=${DATA_DIR:-$BENCH_DIR/data}
# hwkref and the copy limit are timed by hyperfine, with the tools that do a
# part of the job, and also in turn, round after round, so that their ratio
# is taken from runs made side by side (each command twice a round, the
# second timed). The perl one-liner and nkf take seconds a run: they are
# timed only in the first $peer_rounds of those rounds, once a round, so
# that their ratios to hwkref are of runs made side by side too, and the
# whole takes about a quarter hour (20 minutes on a machine busy with other
# builds). The kernel benchmark
# takes the median of its repetitions, interleaved in random order so that
# the paths meet the same conditions.
if ((quick)); then
  mib=1; warmup=1; runs=3; startup_runs=5; startup_loop=20
  side_rounds=3; peer_rounds=2
  tiny_batches=2; tiny_runs=50; tiny_warmup=10; tiny_pairs=100
  kernel_reps=3; kernel_min_time=0.02
  corpus_dir=$DATA_DIR/quick; results=$DATA_DIR/quick-results
  out_dir=${out_dir:-$results}
else
  mib=64; warmup=2; runs=10; startup_runs=30; startup_loop=200
  side_rounds=21; peer_rounds=7
  tiny_batches=4; tiny_runs=1000; tiny_warmup=100; tiny_pairs=3000
  kernel_reps=10; kernel_min_time=0.1
  corpus_dir=$DATA_DIR/full; results=$DATA_DIR/results
  out_dir=${out_dir:-$BENCH_DIR}
  if [[ -n $mib_arg && $mib_arg != 64 ]]; then
    mib=$mib_arg; corpus_dir=$DATA_DIR/mib$mib
  fi
fi
# From the least half-width katakana to the most.
CORPORA=(ascii mixed manpages prose manpages-hankaku hankaku)

# --- what the run needs ------------------------------------------------------
# The chart needs matplotlib, which Debian's python has; a python3 of one's
# own on the PATH may not.
find_report_python() {
  local py
  for py in python3 /usr/bin/python3; do
    if "$py" -c 'import matplotlib' 2>/dev/null; then report_python=$py; return 0; fi
  done
  return 1
}
has_manual_pages() {
  [[ -n $(find /usr/share/man/ja -type f -print -quit 2>/dev/null) ]]
}
missing=()
need() {  # need PACKAGE TEST-COMMAND...: PACKAGE is missing if the test fails
  local package=$1
  shift
  "$@" >/dev/null 2>&1 || missing+=("$package")
}
check_needs() {
  missing=()
  need hyperfine command -v hyperfine
  need dos2unix command -v unix2dos
  need libc-bin command -v iconv
  need nkf command -v nkf
  need perl command -v perl
  need strace command -v strace
  need coreutils command -v dd
  need diffutils command -v cmp
  need time test -x /usr/bin/time
  need python3 command -v python3
  need python3-matplotlib find_report_python
  need manpages-ja has_manual_pages
}
check_needs
if ((${#missing[@]})); then
  if ((EUID == 0)) && command -v apt-get >/dev/null; then
    echo "== installing ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
    check_needs
  fi
  if ((${#missing[@]})); then
    echo "run.sh: missing: ${missing[*]}" >&2
    echo "  apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
fi
if [[ ! -x $hwkref ]]; then
  echo "run.sh: no executable at $hwkref (build it, or pass a path / set HWKREF)" >&2
  exit 1
fi
hwkref=$(cd "$(dirname "$hwkref")" && pwd)/$(basename "$hwkref")
build_dir=$(dirname "$hwkref")
model=
for m in "$build_dir/tests/hwkref_model" "$build_dir/bench/hwkref_model"; do
  if [[ -x $m ]]; then model=$m; break; fi
done
if [[ -z $model ]]; then
  echo "run.sh: no hwkref_model in $build_dir/tests or $build_dir/bench" >&2
  echo "  (cmake --build $build_dir --target hwkref_model)" >&2
  exit 1
fi
which_path=$build_dir/bench/hwkref_which_path
if [[ -x $which_path && ! $which_path -ot $hwkref ]]; then
  { read -r path; read -r paths; } < <("$which_path")
  echo "== hwkref takes the $path path here (this processor has: $paths)"
else
  path="unknown (no bench/hwkref_which_path as new as $hwkref)"; paths=
  echo "run.sh: $path" >&2
fi

# --- corpora -----------------------------------------------------------------
stamp=$(python3 "$BENCH_DIR/make_corpora.py" --stamp --mib "$mib")
if [[ ! -f $corpus_dir/.stamp || $(cat "$corpus_dir/.stamp") != "$stamp" ]]; then
  echo "== making ${mib} MiB corpora in $corpus_dir"
  python3 "$BENCH_DIR/make_corpora.py" "$corpus_dir" --mib "$mib" --stats
  echo "$stamp" >"$corpus_dir/.stamp"
fi
small=$corpus_dir/small.sjis  # 1 KiB: the first lines of prose, padded
# The same lines in UTF-8, cut to 1 KiB likewise: hwkref converts them but
# writes a note on standard error and ends with status 1. And an empty file.
small_utf8=$corpus_dir/small.utf8
empty=$corpus_dir/empty
if [[ ! -f $small || $(stat -c %s "$small") != 1024 || $small -ot $corpus_dir/.stamp
      || ! -f $small_utf8 || $small_utf8 -ot $corpus_dir/.stamp ]]; then
  python3 - "$corpus_dir/prose.sjis" "$small" "$small_utf8" <<'EOF'
import sys
def kib(text):
    head = text[:1024]
    head = head[:head.rfind(b"\n") + 1]
    pad = 1024 - len(head)
    return head + (b"x" * (pad - 1) + b"\n" if pad else b"")
start = open(sys.argv[1], "rb").read(4096)
start = start[:start.rfind(b"\n") + 1]
open(sys.argv[2], "wb").write(kib(start))
open(sys.argv[3], "wb").write(kib(start.decode("cp932").encode("utf-8")))
EOF
fi
: >"$empty"

mkdir -p "$results"
rm -f "$results"/*.json "$results"/*.tsv
# Outputs go to a scratch folder on the corpus's file system.
tmp=$(mktemp -d "$DATA_DIR/tmp.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
out=$tmp/out
# Time a copy, so that a rebuild during the run cannot mix two programs.
# The same program held to the AVX2 path, where the processor has a wider
# one.
hwkref_avx2=
if [[ $path == avx512 ]]; then
  echo "== building hwkref held to the AVX2 path in $DATA_DIR/build-avx2"
  cmake -S "$ROOT_DIR" -B "$DATA_DIR/build-avx2" -DHWKREF_WIDEST_PATH=avx2 \
    -DHWKREF_BUILD_TESTS=OFF --log-level=WARNING >/dev/null
  cmake --build "$DATA_DIR/build-avx2" -j"$(nproc)" --target hwkref >/dev/null
  hwkref_avx2=$DATA_DIR/build-avx2/hwkref
fi
hwkref_src=$hwkref
hwkref=$tmp/hwkref
cp -p "$hwkref_src" "$hwkref"
if [[ -n $hwkref_avx2 ]]; then
  cp -p "$hwkref_avx2" "$tmp/hwkref-avx2"
  hwkref_avx2=$tmp/hwkref-avx2
fi
commit=$(git -C "$ROOT_DIR" describe --always --dirty 2>/dev/null || echo none)
# CPU time of the whole machine, to tell afterwards how much of it went to
# processes other than this run's.
cpu_start=$(head -1 /proc/stat)
wall_start=$(date +%s.%N)

# --- the commands --------------------------------------------------------------
# The same job in perl, for comparison: stop at 0x1A, drop CR, copy lead+trail
# pairs (a lead byte is 0x81-0xA0 or 0xE0-0xFF, as hwkref takes them), turn
# any other 0xA1-0xDF byte into &#65377;..&#65439; (0xFF61 - 0xA1 = 65216),
# LF -> CR LF. The fastest of the ways tried on these corpora: it reads the
# whole input at once (-0777) and replaces runs of pairs and runs of
# katakana, the latter from a table. One substitution a pair or a katakana,
# a line at a time, took 0.95 times its CPU time on ascii and 2.1 to 3.3
# times on manpages, hankaku and prose (16 MiB of each, the least of 3
# runs). No single quotes inside: it is quoted below.
PERL_CODE='BEGIN { binmode STDIN; binmode STDOUT; %r = map { chr($_) => "&#" . ($_ + 65216) . ";" } 0xA1 .. 0xDF } s/\x1A.*//s; tr/\r//d; s{((?:[\x81-\xA0\xE0-\xFF][\x00-\xFF])+)|([\xA1-\xDF]+)}{defined $1 ? $1 : join "", @r{split //, $2}}ge; s/\n/\r\n/g'
PERL_CMD="perl -0777 -pe '$PERL_CODE'"

q() { printf '%q' "$1"; }
H=$(q "$hwkref")

# name|command (reads $IN, writes $OUT). Tools that do a part of the job,
# timed by hyperfine beside hwkref and the copy limit.
part_peers=(
  # -f: a manual page holds control characters, for which unix2dos would
  # take the file for binary and skip it.
  "unix2dos|unix2dos -f"
  "iconv -f CP932 -t UTF-8|iconv -f CP932 -t UTF-8"
)
# The tool that does the job and the one that does the nearest, timed in
# the rounds of side_by_side.py: nkf given the input's encoding, and left to
# guess it, as it is most often run.
round_peers=(
  "perl one-liner|$PERL_CMD"
  "nkf -S -s -Lw|nkf -S -s -Lw"
  "nkf -s -Lw|nkf -s -Lw"
)

# --- check that hwkref, the model and the perl one-liner do the same job ---------
# Prints "equal" when the files $1 and $2 hold the same bytes, else where
# they part: "differs at N", N the offset (from 0) of the first byte that
# differs or that one of them lacks.
compare() {
  local msg
  if msg=$(LC_ALL=C cmp -- "$1" "$2" 2>&1); then echo equal; return; fi
  if [[ $msg =~ differ:\ (byte|char)\ ([0-9]+) ]]; then
    echo "differs at $((BASH_REMATCH[2] - 1))"
  elif [[ $msg =~ EOF\ on\ .*\ after\ (byte|char)\ ([0-9]+) ]]; then
    echo "differs at ${BASH_REMATCH[2]}"
  elif [[ $msg =~ EOF\ on\ .*\ which\ is\ empty ]]; then
    echo "differs at 0"
  else
    echo "differs: $msg"
  fi
}
echo "== checking outputs (offsets are of the output, from 0)"
# The lead bytes at the ends of their ranges (0x81, 0x9F, 0xA0, 0xE0, 0xFC,
# 0xFD, 0xFF) each before a katakana byte, which they take as their trail.
printf 'A\xb1\r\nB\x83\xb1\xb1\r\r\n\x83\n\xb1\xdf\xa1 \x81\r\x40\xa1\x81\xb1\x9f\xb1\xa0\xb1\xe0\xb1\xfc\xb1\xfd\xb1\xff\xb1\n\xff\x1a\xb1\r\n' >"$tmp/edge.sjis"
: >"$results/check.tsv"
failed=0
for c in "${CORPORA[@]}" small edge; do
  case $c in
    small) whole=$small ;;
    edge) whole=$tmp/edge.sjis ;;
    *) whole=$corpus_dir/$c.sjis ;;
  esac
  # The whole input through hwkref and the model; its first MiB through the
  # perl one-liner and reference_filter.py, which take seconds a MiB.
  m=$(compare <("$hwkref" <"$whole") <("$model" <"$whole"))
  if [[ -n $hwkref_avx2 && $m == equal ]]; then
    m=$(compare <("$hwkref_avx2" <"$whole") <("$model" <"$whole"))
    [[ $m == equal ]] || m="AVX2 path $m"
  fi
  head -c 1048576 "$whole" >"$tmp/sample.sjis"
  "$hwkref" <"$tmp/sample.sjis" >"$tmp/check.hwkref"
  sh -c "$PERL_CMD" <"$tmp/sample.sjis" >"$tmp/check.perl"
  python3 "$BENCH_DIR/reference_filter.py" <"$tmp/sample.sjis" >"$tmp/check.ref"
  p=$(compare "$tmp/check.perl" "$tmp/check.hwkref")
  r=$(compare "$tmp/check.perl" "$tmp/check.ref")
  printf '%s\t%s\t%s\t%s\n' "$c" "$m" "$p" "$r" >>"$results/check.tsv"
  printf '  %-17s hwkref vs model: %-15s perl vs hwkref: %-15s perl vs reference_filter.py: %s\n' \
    "$c" "$m" "$p" "$r"
  [[ $m == equal && $p == equal && $r == equal ]] || failed=1
done
if ((failed)); then
  echo "run.sh: outputs differ (see above): nothing was timed" >&2
  exit 1
fi

# --- throughput on each corpus -------------------------------------------------------
hf() {  # WARMUP hyperfine-arguments...
  local w=$1
  shift
  hyperfine --style basic --warmup "$w" --prepare "rm -f $(q "$out")" "$@"
}

: >"$results/sizes.tsv"
for c in "${CORPORA[@]}"; do
  # The input and the copy limit's file (as large as hwkref's output) are
  # both laid down afresh, by the same 64 KiB writes: how a file came into
  # the page cache changes how fast it reads back (a file written long ago,
  # or read in by readahead, reads markedly slower than one just written),
  # and the comparison must not favour either side.
  in=$tmp/$c.sjis
  dd bs=64K status=none <"$corpus_dir/$c.sjis" >"$in"
  limit=$tmp/limit.sjis
  "$hwkref" <"$in" >"$tmp/limit.tmp"
  dd bs=64K status=none <"$tmp/limit.tmp" >"$limit"
  rm -f "$tmp/limit.tmp"
  I=$(q "$in"); O=$(q "$out")
  printf '%s\t%s\t%s\t%s\n' "$c" "$(stat -c %s "$in")" "$(stat -c %s "$limit")" \
    "$(tr -cd '\n' <"$in" | wc -c)" >>"$results/sizes.tsv"
  L=$(q "$limit")

  echo "== $c: $(stat -c %s "$in") bytes in, $(stat -c %s "$limit") bytes out"
  args=(-n hwkref "$H < $I > $O")
  if [[ -n $hwkref_avx2 ]]; then
    args+=(-n "hwkref, AVX2 path" "$(q "$hwkref_avx2") < $I > $O")
  fi
  for p in "${part_peers[@]}"; do args+=(-n "${p%%|*}" "${p#*|} < $I > $O"); done
  args+=(-n "dd bs=64K (copy limit)" "dd bs=64K status=none < $L > $O")
  hf "$warmup" --runs "$runs" --export-json "$results/$c.json" "${args[@]}"
  peer_args=()
  for p in "${round_peers[@]}"; do peer_args+=(--peer "${p%%|*}=${p#*|}"); done
  python3 "$BENCH_DIR/side_by_side.py" "$side_rounds" "$hwkref" "$in" "$limit" \
    "$out" "$results/$c-side.json" ${hwkref_avx2:+"$hwkref_avx2"} \
    --peer-rounds "$peer_rounds" "${peer_args[@]}"
  rm -f "$limit" "$out" "$in"
done

# --- the conversion alone ---------------------------------------------------------------
kernel_bench=$build_dir/bench/hwkref_kernel_bench
if [[ -x $kernel_bench && ! $kernel_bench -ot $hwkref_src ]]; then
  echo "== the conversion alone, medians of $kernel_reps"
  files=()
  for c in "${CORPORA[@]}"; do files+=("$corpus_dir/$c.sjis"); done
  "$kernel_bench" "${files[@]}" \
    --benchmark_repetitions="$kernel_reps" \
    --benchmark_enable_random_interleaving=true \
    --benchmark_min_time="$kernel_min_time" \
    --benchmark_display_aggregates_only=true \
    --benchmark_out="$results/kernel.json" --benchmark_out_format=json \
    | grep '_median' | sort || true
else
  echo "run.sh: no bench/hwkref_kernel_bench as new as $hwkref_src: the conversion alone is not measured" >&2
fi

# --- start-up on a 1 KiB input ---------------------------------------------------------
# One process takes about a millisecond, below what hyperfine's shell correction
# resolves, so each timed run is a loop of $startup_loop invocations from one shell.
echo "== start-up, 1 KiB input, $startup_loop invocations a run"
I=$(q "$small"); O=$(q "$out")
loop() { echo "i=0; while [ \$i -lt $startup_loop ]; do $1 < $I > $O; i=\$((i+1)); done"; }
hyperfine --style basic --warmup "$warmup" --runs "$startup_runs" \
  --export-json "$results/startup.json" \
  -n hwkref "$(loop "$H")" -n cat "$(loop cat)"

# --- 1 KiB and empty inputs, one process a run, output to /dev/null ---------------
# hyperfine times each process itself here, many runs after a warm-up;
# hwkref and cat are timed in $tiny_batches batches, in turn, the order
# reversed every other batch, so that the ratio is of runs made side by
# side. hyperfine 1.15 gives a command no input but /dev/null, so a file
# comes in through `sh -c 'exec ... < FILE'`, run without hyperfine's shell
# (-N): its own start, which hyperfine would measure apart and take away,
# is a large part of a run this short, and on a loaded machine that
# correction took some medians below zero. The start of sh is the same in
# both commands and stays in their times. Standard error goes to /dev/null
# too, for the UTF-8 input's note; its status 1 is expected (-i). The last
# case is the two programs alone, with /dev/null as their input.
echo "== 1 KiB and empty inputs to /dev/null, $tiny_batches batches of $tiny_runs runs"
tiny() {  # name input-file batch first-command
  local name=$1 file=$2 b=$3 cmds
  if [[ $file == none ]]; then
    cmds=(-n hwkref "$H" -n cat cat)
  else
    local F; F=$(q "$file")
    cmds=(-n hwkref "sh -c $(q "exec $H < $F > /dev/null 2>/dev/null")"
          -n cat "sh -c $(q "exec cat < $F > /dev/null 2>/dev/null")")
  fi
  if (($4)); then cmds=("${cmds[@]:3:3}" "${cmds[@]:0:3}"); fi
  hyperfine --style none -N -i --warmup "$tiny_warmup" --runs "$tiny_runs" \
    --export-json "$results/tiny-$name-$b.json" "${cmds[@]}"
}
for ((b = 0; b < tiny_batches; b++)); do
  tiny sjis "$small" "$b" $((b % 2))
  tiny utf8 "$small_utf8" "$b" $((b % 2))
  tiny empty "$empty" "$b" $((b % 2))
  tiny devnull none "$b" $((b % 2))
done
# The same without a shell, one process after the other: the firmer ratio,
# as the shell's start that hyperfine takes away is a large part of a run,
# measured apart from it, and drifts on a shared machine.
for name in sjis utf8 empty; do
  case $name in sjis) f=$small ;; utf8) f=$small_utf8 ;; empty) f=$empty ;; esac
  python3 "$BENCH_DIR/start_side_by_side.py" "$tiny_pairs" "$f" \
    "$results/pairs-$name.json" "$hwkref" "$(command -v cat)"
done

# --- system calls of a run that writes no message ----------------------------------
echo "== system calls, 1 KiB input to /dev/null"
strace -f -c -U name,calls,errors -o "$results/strace-count.txt" "$hwkref" <"$small" >/dev/null
strace -f -s 0 -o "$results/strace-hwkref.txt" "$hwkref" <"$small" >/dev/null
strace -f -s 0 -o "$results/strace-cat.txt" cat <"$small" >/dev/null
grep -v '^ *$' "$results/strace-count.txt"

# --- peak resident set size ------------------------------------------------------------
echo "== peak RSS"
# hwkref's is the largest of three runs; a peer's, of one, for time's sake.
rss() {  # runs corpus name command...: the largest %M over the runs
  local n=$1 c=$2 name=$3 best=0 k i
  shift 3
  for ((i = 0; i < n; i++)); do
    /usr/bin/time -f %M -o "$tmp/rss" "$@" <"$corpus_dir/$c.sjis" >"$out"
    k=$(tail -1 "$tmp/rss")
    if ((k > best)); then best=$k; fi
  done
  printf '%s\t%s\t%s\n' "$c" "$name" "$best" >>"$results/rss.tsv"
  printf '  %-17s %-24s %6s KiB\n' "$c" "$name" "$best"
}
: >"$results/rss.tsv"
for c in "${CORPORA[@]}"; do
  rss 3 "$c" hwkref "$hwkref"
  rss 1 "$c" "perl one-liner" perl -0777 -pe "$PERL_CODE"
  # shellcheck disable=SC2086 # the peer commands are split into words
  for p in "${round_peers[@]:1}" "${part_peers[@]}"; do rss 1 "$c" "${p%%|*}" ${p#*|}; done
done
rss 3 small hwkref "$hwkref"
rss 3 small cat cat

# --- report ----------------------------------------------------------------------------
times >"$tmp/times"  # in this shell: a subshell would not see the children's times
{
  echo "hwkref=$hwkref_src"
  echo "hwkref_built=$(date -u -r "$hwkref" '+%Y-%m-%d %H:%M UTC')"
  echo "hwkref_sha256=$(sha256sum <"$hwkref" | cut -c1-16)"
  echo "commit=$commit"
  echo "path=$path"
  echo "avx2_program=${hwkref_avx2:+$DATA_DIR/build-avx2/hwkref}"
  echo "paths=$paths"
  echo "quick=$quick"
  echo "mib=$mib"
  echo "warmup=$warmup"
  echo "runs=$runs"
  echo "side_rounds=$side_rounds"
  echo "peer_rounds=$peer_rounds"
  echo "tiny_batches=$tiny_batches"
  echo "tiny_runs=$tiny_runs"
  echo "tiny_warmup=$tiny_warmup"
  echo "tiny_pairs=$tiny_pairs"
  echo "corpora=${CORPORA[*]}"
  echo "corpus_stamp=$stamp"
  echo "model=$model"
  echo "kernel_reps=$kernel_reps"
  echo "kernel_min_time=$kernel_min_time"
  echo "startup_runs=$startup_runs"
  echo "startup_loop=$startup_loop"
  echo "perl_code=$PERL_CODE"
  echo "perl_cmd=$PERL_CMD"
  echo "cpu_start=$cpu_start"
  echo "cpu_end=$(head -1 /proc/stat)"
  echo "wall=$(awk -v a="$wall_start" -v b="$(date +%s.%N)" 'BEGIN { print b - a }')"
  echo "clk_tck=$(getconf CLK_TCK)"
  echo "own_cpu=$(tail -1 "$tmp/times")"  # user and system time of this run's children
  echo "hyperfine=$(hyperfine --version)"
  echo "unix2dos=$(unix2dos --version | head -1)"
  echo "iconv=$(iconv --version | head -1)"
  echo "nkf=$(nkf --version | head -1)"
  echo "perl=$(perl -e 'print $^V')"
  echo "dd=$(dd --version | head -1)"
  echo "strace=$(strace -V | head -1)"
} >"$results/meta.txt"
mkdir -p "$out_dir"
"$report_python" "$BENCH_DIR/report.py" "$results" --out "$out_dir"
