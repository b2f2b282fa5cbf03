#!/usr/bin/env bash
# Makes the family DEMO in the data directory of a program directory laid out by install.sh:
# the fictional companies of data/demo/demo.vcf, and the events of data/demo/events.txt dated
# from today (the day `date` gives), both brought in with the program directory's quilport.exe.
# A DEMO already there (its .dat or .evn file, in any case) is left as it is.
#
#   scripts/demo_family.sh PROGRAM_DIR
set -euo pipefail

program_dir=$(cd "$1" && pwd)
data="$program_dir/data"
demo_dir=$(cd "$(dirname "$0")/../data/demo" && pwd)

if [ -n "$(find "$data" -maxdepth 1 \( -iname demo.dat -o -iname demo.evn \) -print -quit)" ]; then
  echo "The family DEMO is already in $data: it is kept as it is."
  exit 0
fi

# The family is made in a directory of its own inside the data directory and then linked into
# place, so that a run cut short leaves no half-made DEMO, and a DEMO that came into being
# meanwhile is not replaced (ln refuses an existing name).
# quilport.exe is given the directory as a relative name, so that the files get the lower-case
# names the contact manager gives a new family's files.
cd "$data"
stage=$(mktemp -d .demo-XXXXXX)
trap 'rm -rf "$data/$stage"' EXIT

# iCalendar text: backslash, comma and semicolon escaped.
ics_text() { sed 's/[\\,;]/\\&/g' <<<"$1"; }

today=$(date +%F)
{
  printf 'BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Quillmar//demo family//EN\r\n'
  n=0
  while IFS=$'\t' read -r offset company comment; do
    case "$offset" in '#'* | '') continue ;; esac
    n=$((n + 1))
    day=$(date -d "$today $(printf '%+d' "$offset") days" +%Y%m%d)
    printf 'BEGIN:VEVENT\r\nUID:demo-%d@quillmar\r\nDTSTART;VALUE=DATE:%s\r\n' "$n" "$day"
    printf 'SUMMARY:%s\r\nX-QUILLMAR-COMPANY:%s\r\nDESCRIPTION:%s\r\nEND:VEVENT\r\n' \
      "$(ics_text "$company")" "$(ics_text "$company")" "$(ics_text "$comment")"
  done <"$demo_dir/events.txt"
  printf 'END:VCALENDAR\r\n'
} >"$stage/events.ics"

"$program_dir/quilport.exe" import vcard "$demo_dir/demo.vcf" -d "$stage" -f DEMO >/dev/null
"$program_dir/quilport.exe" import ics "$stage/events.ics" -d "$stage" -f DEMO >/dev/null
for file in demo.lst demo.evn demo.dat; do
  ln "$stage/$file" "$file"
done
echo "The family DEMO is in $data: main menu 5, then 1, selects it."
