#!/bin/sh
# "vurede --heute 7" over a full book of 366 records (one on every day of a leap year) beside the
# peers over the same 366 dates, all measured by hyperfine in one run: remind -q, calcurse -d 7
# and khal list today 7d. calcurse and khal read the book as vurede-ics exports it.
# usage: agenda_peers (make bench runs it from the build's bench/ directory)
set -eu
build=@PROJECT_BINARY_DIR@
source=@PROJECT_SOURCE_DIR@
for tool in hyperfine remind calcurse khal; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "agenda_peers: $tool is missing (apt-get install $tool); not measured"
    exit 0
  fi
done
work=$(mktemp -d /tmp/vurede-agenda-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT INT TERM

# The book and its settings (the delivered settings name vurede.dat on drive C:), and the same
# dates for remind.
cd "$work"
cp "$source/data/term.prt" term.prt
awk 'BEGIN {
  split("31 29 31 30 31 30 31 31 30 31 30 31", length_of, " ")
  months = split("Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec", name, " ")
  for (m = 1; m <= 12; m++) for (d = 1; d <= length_of[m]; d++) {
    printf "\"%02d\",\"%02d\",\"Termin am %02d.%02d.\",\"zweite Zeile\",\"\",\"\"\r\n", d, m, d, m > "vurede.dat"
    printf "\"%s\"\r\n", (d % 7 == 0 ? "#" : "") > "vurede.dat"
    printf "REM %d %s MSG Termin am %02d.%02d.\n", d, name[m], d, m > "termine.rem"
  }
}' </dev/null
"$build/programs/vurede-ics" export "$work/vurede.dat" -o "$work/book.ics" --jahr 2024

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data"
export XDG_CACHE_HOME="$work/home/cache" LANG=C.UTF-8 TZ=Europe/Berlin
mkdir -p "$XDG_CONFIG_HOME/khal" "$XDG_DATA_HOME" "$work/calendar" "$work/calcurse"
cat > "$XDG_CONFIG_HOME/khal/config" <<KHAL
[calendars]
[[vurede]]
path = $work/calendar
type = calendar
[locale]
timeformat = %H:%M
dateformat = %d.%m.%Y
longdateformat = %d.%m.%Y
datetimeformat = %d.%m.%Y %H:%M
longdatetimeformat = %d.%m.%Y %H:%M
[default]
default_calendar = vurede
KHAL
khal import --batch -a vurede "$work/book.ics" >/dev/null
calcurse -D "$work/calcurse" -i "$work/book.ics" >/dev/null

export VUREDE_DRIVE_C="$work"
hyperfine -N --warmup 5 --min-runs 40 \
  -n "vurede --heute 7" "$build/programs/vurede --heute 7" \
  -n "remind -q" "remind -q $work/termine.rem" \
  -n "calcurse -d 7" "calcurse -D $work/calcurse -d 7" \
  -n "khal list today 7d" "khal list today 7d"
