#!/usr/bin/env bash
# Times the ways the README gives of converting more data than one run
# does, side by side, medians of hyperfine's runs:
#   - one stream of 16 MiB: one process, and GNU parallel's --pipe cutting
#     it into blocks of 1 MiB for as many processes as there are cores;
#   - 256 files of 64 KiB converted in place, as the README's recipe does,
#     one at a time and with xargs -P for each core.
#
#   bench/more_data.sh [HWKREF]
#
# HWKREF is the program (default build/hwkref). Needs hyperfine and GNU
# parallel. The text is the prose corpus of make_corpora.py, made afresh in
# a scratch folder.
set -euo pipefail

BENCH_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
hwkref=$(realpath "${1:-$BENCH_DIR/../build/hwkref}")
for tool in hyperfine parallel; do
  command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir bin
ln -s "$hwkref" bin/hwkref
export PATH=$work/bin:$PATH
python3 "$BENCH_DIR/make_corpora.py" corpora --mib 16 >/dev/null

echo "== one stream of 16 MiB"
hyperfine --warmup 2 --runs 15 --export-json stream.json \
  'hwkref < corpora/prose.sjis > one.ref' \
  'parallel --pipe -k --block 1M hwkref < corpora/prose.sjis > many.ref'
cmp one.ref many.ref

echo "== 256 files of 64 KiB, converted in place"
mkdir pristine
split -b 65536 -d -a 3 corpora/prose.sjis pristine/page
for f in pristine/page*; do mv "$f" "$f.html"; done
recipe='cp -p "$1" "$1.new" && hwkref < "$1" > "$1.new" && mv "$1.new" "$1" || { rm -f "$1.new"; exit 1; }'
cores=$(nproc)
hyperfine --warmup 1 --runs 15 --export-json files.json \
  --prepare 'rm -rf site && cp -r pristine site' \
  "find site -type f -name '*.html' -print0 | xargs -0 -n 1 sh -c '$recipe' sh" \
  "find site -type f -name '*.html' -print0 | xargs -0 -n 1 -P $cores sh -c '$recipe' sh"

python3 - stream.json files.json <<'PY'
import json, statistics, sys
for path in sys.argv[1:]:
    results = json.load(open(path))["results"]
    medians = [statistics.median(r["times"]) for r in results]
    for r, m in zip(results, medians):
        print("%8.3f s  %5.2fx  %s" % (m, m / medians[0], r["command"]))
PY
