#!/usr/bin/env bash
# Whole-process timing of hwkref against general-purpose peers, file to file.
#
#   bench/run.sh [--quick] [--out DIR] [HWKREF]
#
# HWKREF is the program under test (first argument, else $HWKREF, else
# build/hwkref). The converter's path it takes on this processor is asked of
# bench/hwkref_which_path in the same build folder (built with
# -DHWKREF_BUILD_BENCHMARKS=ON), which links the same selection code. The corpora are made by make_corpora.py in $DATA_DIR (default
# bench/data, git-ignored) and reused while their size and generator are
# unchanged. Raw hyperfine JSON goes to $DATA_DIR/results (or quick-results);
# report.py then writes RESULTS.md and results.svg, to bench/ for a full run
# and beside the raw results for --quick, unless --out says otherwise.
#
# --quick: 1 MiB corpora and a few runs, as a smoke test of the harness.
#
# Needs: hyperfine, dos2unix, nkf, perl, GNU time (/usr/bin/time), python3,
# matplotlib.
set -euo pipefail

BENCH_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ROOT_DIR=$(dirname "$BENCH_DIR")

quick=0
out_dir=
hwkref=${HWKREF:-}
while (($#)); do
  case $1 in
    --quick) quick=1 ;;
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
if ((quick)); then
  mib=1; warmup=1; runs=3; slow_runs=2; startup_runs=5; startup_loop=20
  corpus_dir=$DATA_DIR/quick; results=$DATA_DIR/quick-results
  out_dir=${out_dir:-$results}
else
  mib=64; warmup=2; runs=10; slow_runs=5; startup_runs=30; startup_loop=200
  corpus_dir=$DATA_DIR/full; results=$DATA_DIR/results
  out_dir=${out_dir:-$BENCH_DIR}
fi
CORPORA=(ascii prose hankaku)

missing=()
for tool in hyperfine unix2dos iconv nkf perl dd cat python3; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
[[ -x /usr/bin/time ]] || missing+=("/usr/bin/time (package time)")
# The chart needs matplotlib, which Debian's python has; a python3 of one's
# own on the PATH may not.
report_python=
for py in python3 /usr/bin/python3; do
  if "$py" -c 'import matplotlib' 2>/dev/null; then report_python=$py; break; fi
done
[[ -n $report_python ]] || missing+=("matplotlib (package python3-matplotlib)")
if ((${#missing[@]})); then
  echo "run.sh: missing: ${missing[*]}" >&2
  echo "  apt-get install -y hyperfine dos2unix nkf perl time python3 python3-matplotlib" >&2
  exit 1
fi
if [[ ! -x $hwkref ]]; then
  echo "run.sh: no executable at $hwkref (build it, or pass a path / set HWKREF)" >&2
  exit 1
fi
hwkref=$(cd "$(dirname "$hwkref")" && pwd)/$(basename "$hwkref")
which_path=$(dirname "$hwkref")/bench/hwkref_which_path
if [[ -x $which_path && ! $which_path -ot $hwkref ]]; then
  { read -r path; read -r paths; } < <("$which_path")
  echo "== hwkref takes the $path path here (this processor has: $paths)"
else
  path="unknown (no bench/hwkref_which_path as new as $hwkref)"; paths=
  echo "run.sh: $path" >&2
fi

# --- corpora -----------------------------------------------------------------
stamp="mib=$mib $(md5sum <"$BENCH_DIR/make_corpora.py" | cut -d' ' -f1)"
if [[ ! -f $corpus_dir/.stamp || $(cat "$corpus_dir/.stamp") != "$stamp" ]]; then
  echo "== making ${mib} MiB corpora in $corpus_dir"
  python3 "$BENCH_DIR/make_corpora.py" "$corpus_dir" --mib "$mib" --stats
  echo "$stamp" >"$corpus_dir/.stamp"
fi
small=$corpus_dir/small.sjis  # 1 KiB: the first lines of prose, padded
if [[ ! -f $small || $(stat -c %s "$small") != 1024 || $small -ot $corpus_dir/.stamp ]]; then
  python3 - "$corpus_dir/prose.sjis" "$small" <<'EOF'
import sys
head = open(sys.argv[1], "rb").read(1024)
head = head[:head.rfind(b"\n") + 1]
pad = 1024 - len(head)
head += b"x" * (pad - 1) + b"\n" if pad else b""
open(sys.argv[2], "wb").write(head)
EOF
fi

mkdir -p "$results"
rm -f "$results"/*.json "$results"/*.tsv
# Outputs go to a scratch folder on the corpus's file system.
tmp=$(mktemp -d "$DATA_DIR/tmp.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
out=$tmp/out
# Time a copy, so that a rebuild during the run cannot mix two programs.
hwkref_src=$hwkref
hwkref=$tmp/hwkref
cp -p "$hwkref_src" "$hwkref"
commit=$(git -C "$ROOT_DIR" describe --always --dirty 2>/dev/null || echo none)
# CPU time of the whole machine, to tell afterwards how much of it went to
# processes other than this run's.
cpu_start=$(head -1 /proc/stat)
wall_start=$(date +%s.%N)

# --- the commands --------------------------------------------------------------
# The same job in perl, for comparison: stop at 0x1A, drop CR, copy lead+trail
# pairs, turn any other 0xA1-0xDF byte into &#65377;..&#65439;, LF -> CR LF.
# (0xFF61 - 0xA1 = 65216.) No single quotes inside: it is quoted below.
PERL_CODE='binmode STDIN; binmode STDOUT; while (<STDIN>) { my $end = s/\x1A.*//s; tr/\r//d; s/([\x81-\x9F\xE0-\xFC][\x00-\xFF])|([\xA1-\xDF])/defined $1 ? $1 : "&#" . (ord($2) + 65216) . ";"/ge; s/\n/\r\n/g; print; last if $end }'
PERL_CMD="perl -e '$PERL_CODE'"

q() { printf '%q' "$1"; }
H=$(q "$hwkref")

# name|command (reads $IN, writes $OUT)
peers=(
  "unix2dos|unix2dos"
  "iconv -f CP932 -t UTF-8|iconv -f CP932 -t UTF-8"
  "nkf -s -Lw|nkf -s -Lw"
  "nkf -S -s -Lw|nkf -S -s -Lw"
)

# --- check that the perl one-liner and hwkref do the same job ----------------------
echo "== checking outputs"
printf 'A\xb1\r\nB\x83\xb1\xb1\r\r\n\x83\n\xb1\xdf\xa1 \x81\r\x40\xa1\x1a\xb1\r\n' >"$tmp/edge.sjis"
for c in "${CORPORA[@]}"; do head -c 1048576 "$corpus_dir/$c.sjis" >"$tmp/sample-$c.sjis"; done
: >"$results/check.tsv"
for s in "$tmp"/sample-*.sjis "$small" "$tmp/edge.sjis"; do
  name=$(basename "$s" .sjis); name=${name#sample-}
  "$hwkref" <"$s" >"$tmp/check.hwkref"
  sh -c "$PERL_CMD" <"$s" >"$tmp/check.perl"
  python3 "$BENCH_DIR/reference_filter.py" <"$s" >"$tmp/check.ref"
  p=differs; r=differs
  cmp -s "$tmp/check.hwkref" "$tmp/check.perl" && p=equal
  cmp -s "$tmp/check.ref" "$tmp/check.perl" && r=equal
  printf '%s\t%s\t%s\n' "$name" "$p" "$r" >>"$results/check.tsv"
  printf '  %-8s perl vs hwkref: %-7s perl vs reference_filter.py: %s\n' "$name" "$p" "$r"
done

# --- throughput on each corpus -------------------------------------------------------
hf() { hyperfine --style basic --warmup "$warmup" --prepare "rm -f $(q "$out")" "$@"; }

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
  printf '%s\t%s\t%s\n' "$c" "$(stat -c %s "$in")" "$(stat -c %s "$limit")" >>"$results/sizes.tsv"
  L=$(q "$limit")

  echo "== $c: $(stat -c %s "$in") bytes in, $(stat -c %s "$limit") bytes out"
  args=(-n hwkref "$H < $I > $O")
  for p in "${peers[@]}"; do args+=(-n "${p%%|*}" "${p#*|} < $I > $O"); done
  args+=(-n "dd bs=64K (copy limit)" "dd bs=64K status=none < $L > $O")
  hf --runs "$runs" --export-json "$results/$c.json" "${args[@]}"
  # perl takes seconds a run: fewer runs keep the whole under a quarter hour.
  hf --runs "$slow_runs" --export-json "$results/$c-perl.json" \
    -n "perl one-liner" "$PERL_CMD < $I > $O"
  rm -f "$limit" "$out" "$in"
done

# --- start-up on a 1 KiB input ---------------------------------------------------------
# One process takes about a millisecond, below what hyperfine's shell correction
# resolves, so each timed run is a loop of $startup_loop invocations from one shell.
echo "== start-up, 1 KiB input, $startup_loop invocations a run"
I=$(q "$small"); O=$(q "$out")
loop() { echo "i=0; while [ \$i -lt $startup_loop ]; do $1 < $I > $O; i=\$((i+1)); done"; }
hyperfine --style basic --warmup "$warmup" --runs "$startup_runs" \
  --export-json "$results/startup.json" \
  -n hwkref "$(loop "$H")" -n cat "$(loop cat)"

# --- peak resident set size ------------------------------------------------------------
echo "== peak RSS"
rss() {  # corpus name command...: the largest %M over three runs
  local c=$1 name=$2 best=0 k
  shift 2
  for _ in 1 2 3; do
    /usr/bin/time -f %M -o "$tmp/rss" "$@" <"$corpus_dir/$c.sjis" >"$out"
    k=$(tail -1 "$tmp/rss")
    if ((k > best)); then best=$k; fi
  done
  printf '%s\t%s\t%s\n' "$c" "$name" "$best" >>"$results/rss.tsv"
  printf '  %-8s %-24s %6s KiB\n' "$c" "$name" "$best"
}
: >"$results/rss.tsv"
for c in "${CORPORA[@]}"; do
  rss "$c" hwkref "$hwkref"
  # shellcheck disable=SC2086 # the peer commands are split into words
  for p in "${peers[@]}"; do rss "$c" "${p%%|*}" ${p#*|}; done
done
rss small hwkref "$hwkref"
rss small cat cat

# --- report ----------------------------------------------------------------------------
times >"$tmp/times"  # in this shell: a subshell would not see the children's times
{
  echo "hwkref=$hwkref_src"
  echo "hwkref_built=$(date -u -r "$hwkref" '+%Y-%m-%d %H:%M UTC')"
  echo "hwkref_sha256=$(sha256sum <"$hwkref" | cut -c1-16)"
  echo "commit=$commit"
  echo "path=$path"
  echo "paths=$paths"
  echo "quick=$quick"
  echo "mib=$mib"
  echo "warmup=$warmup"
  echo "runs=$runs"
  echo "slow_runs=$slow_runs"
  echo "startup_runs=$startup_runs"
  echo "startup_loop=$startup_loop"
  echo "perl_code=$PERL_CODE"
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
} >"$results/meta.txt"
mkdir -p "$out_dir"
"$report_python" "$BENCH_DIR/report.py" "$results" --out "$out_dir"
