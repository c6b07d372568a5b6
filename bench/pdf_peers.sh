#!/bin/sh
# A four-line December month calendar of a full book (366 records, one on every day of a leap
# year) printed by vurede to "pdf:FILE", beside remind's rem2pdf making one month page from the
# same 366 dates and pcal writing that month as PostScript, all measured by hyperfine in one
# run; then the sizes and page counts of what each wrote.
# usage: pdf_peers (make bench runs it from the build's bench/ directory)
set -eu
build=@PROJECT_BINARY_DIR@
for tool in hyperfine remind rem2pdf pcal pdfinfo; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "pdf_peers: $tool is missing (apt-get install hyperfine remind pcal poppler-utils); not measured"
    exit 0
  fi
done
work=$(mktemp -d /tmp/vurede-pdf-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT INT TERM
cd "$work"
awk 'BEGIN {
  split("31 29 31 30 31 30 31 31 30 31 30 31", length_of, " ")
  split("Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec", name, " ")
  for (m = 1; m <= 12; m++) for (d = 1; d <= length_of[m]; d++) {
    printf "REM %d %s 2024 MSG Besprechung im Haus\n", d, name[m] > "termine.rem"
    printf "%02d/%02d/2024 Besprechung im Haus\n", m, d > "termine.pcal"
  }
}' </dev/null
export LANG=C.UTF-8 TZ=Europe/Berlin
hyperfine --warmup 5 --min-runs 40 \
  -n "vurede month calendar to pdf:FILE" "$build/bench/pdf_printout_bench $work/vurede.pdf" \
  -n "remind -pp | rem2pdf (one month)" "remind -pp $work/termine.rem 1 Dec 2024 | rem2pdf >$work/rem2pdf.pdf" \
  -n "pcal (one month, PostScript)" "pcal -f $work/termine.pcal -o $work/pcal.ps 12 2024"
for file in vurede.pdf rem2pdf.pdf; do
  pages=$(pdfinfo "$work/$file" | awk '/^Pages:/ {print $2}')
  echo "$file: $(wc -c <"$work/$file") bytes, $pages page(s)"
done
echo "pcal.ps: $(wc -c <"$work/pcal.ps") bytes"
