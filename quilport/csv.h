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

// CSV rows read as their lines come, each line given without its end. A quote inside a field
// that is not quoted, text after a closing quote, a quoted field that does not end, or a row
// longer than 1 MB make it an error.
class csv_rows {
public:
    // Adds line `number`; true when it completed a row, which is then in row() until the next
    // call. An error stops the reading (error() says why, error_line() where).
    bool add(std::string_view line, int number);
    // At the end of the text: false when a quoted field never ended.
    bool finish();
    // The character between the fields: a comma, or the semicolon of the spreadsheets of
    // countries that write a decimal comma.
    void use_separator(char separator) { separator_ = separator; }
    csv_row& row() { return done_; }
    const std::string& error() const { return error_; }
    int error_line() const { return error_line_; }

private:
    bool fail(int line, const char* why);

    csv_row row_, done_;
    char separator_ = ',';
    bool quoted_ = false;       // inside a quoted field
    bool after_quote_ = false;  // a quoted field has just closed
    bool started_ = false;      // the row has a character
    std::size_t bytes_ = 0;     // of the row so far
    std::string error_;
    int error_line_ = 0;
};

// The rows of `text` (with its NUL bytes an error too).
csv_table read_csv(std::string_view text);

// One record: each field quoted when it holds a comma, a quote, a line break or leading or
// trailing blanks, with line breaks inside fields as CR LF; then CR LF.
void put_csv_row(std::string& out, const std::vector<std::string>& cells);
