#!/bin/sh
# Writes a manual page from a program's -h text, which is laid out as one already: headings in
# capitals at the left margin, their text indented below. Each heading becomes a section and
# its text is kept as it stands, so the page says what -h says; the program's file name at the
# start of a line (the synopsis, the examples) becomes the command's name.
#
#   man_from_help.sh PROGRAM COMMAND SECTION VERSION > COMMAND.SECTION
set -eu
program=$1 command=$2 section=$3 version=$4

printf '.TH %s %s "" "quillmar %s" "User Commands"\n' "$(printf '%s' "$command" | tr a-z A-Z)" \
  "$section" "$version"
"$program" -h | awk -v file="$(basename "$program")" -v command="$command" '
  function escaped(line) {
    gsub(/\\/, "\\e", line)
    gsub(/-/, "\\-", line)
    if (line ~ /^[.\047]/) line = "\\&" line
    return line
  }
  /^[A-Z][A-Z ]*$/ {
    if (open) print ".fi"
    print ".SH " $0
    name = ($0 == "NAME")
    open = !name
    if (open) print ".nf"
    next
  }
  {
    sub(/^    /, "")
    if (index($0, file " ") == 1) $0 = command substr($0, length(file) + 1)
    if (name) { if ($0 != "") print escaped($0); next }
    print escaped($0)
  }
  END { if (open) print ".fi" }'
