// Comma-separated values as RFC 4180 has them: fields in double quotes may hold commas, quotes
// (doubled) and line breaks; records end with CR LF (LF or CR alone are taken as well).
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct csv_row {
    int line = 0;  // the line the row starts on
    std::vector<std::string> cells;
};

struct csv_table {
    std::vector<csv_row> rows;  // empty lines are left out
    std::string error;          // empty when the text was read whole
    int error_line = 0;
};

// The rows of `text`. A quote inside a field that is not quoted, text after a closing quote,
// a quoted field that does not end, or a NUL byte make it an error.
csv_table read_csv(std::string_view text);

// One record: each field quoted when it holds a comma, a quote, a line break or leading or
// trailing blanks, with line breaks inside fields as CR LF; then CR LF.
void put_csv_row(std::string& out, const std::vector<std::string>& cells);
