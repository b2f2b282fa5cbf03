/*
 * Turns CSV text into rows of cells and writes rows back out as CSV. Reading goes line by line:
 * read_csv feeds each line to a csv_rows, which keeps its place between calls so that a quoted
 * field can span lines, and takes a row whenever add returns true. The first error ends the
 * reading and replaces the rows gathered so far, and finish must follow the last line.
 */
#include "quilport/csv.h"

#include "quilport/text_lines.h"

namespace {
csv_table failed(int line, const std::string& message)
{
    csv_table table;
    table.error = message;
    table.error_line = line;
    return table;
}

bool needs_quotes(const std::string& cell)
{
    // Blanks at either end are quoted too, since a reader that trims bare cells would lose them.
    return cell.find_first_of(",\"\r\n") != std::string::npos ||
           (!cell.empty() && (cell.front() == ' ' || cell.back() == ' '));
}

}  // namespace

bool csv_rows::fail(int line, const char* why)
{
    error_ = why;
    error_line_ = line;
    return false;
}

// False means an error, a row still open inside quotes or an empty line; only error() tells the
// first from the others.
bool csv_rows::add(std::string_view line, int number)
{
    if (!error_.empty())
        return false;
    if (!quoted_ && !started_)
        row_ = {number, {""}};
    // Summed over all lines of a row, so a quote left open cannot gather text without limit.
    bytes_ += line.size() + 1;
    if (bytes_ > text_lines::longest_line)
        return fail(row_.line, "a row longer than 1 MB, which no address book writes");
    for (std::size_t i = 0; i < line.size(); ++i) {
        char ch = line[i];
        if (quoted_) {
            if (ch == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                row_.cells.back() += '"';
                ++i;
            } else if (ch == '"') {
                quoted_ = false;
                after_quote_ = true;
            } else {
                row_.cells.back() += ch;
            }
            continue;
        }
        started_ = true;
        if (ch == separator_) {
            row_.cells.emplace_back();
            after_quote_ = false;
        } else if (after_quote_) {
            // Only a separator may follow a closing quote: "ab",c passes, "ab"c fails.
            return fail(number, "text after the closing quote of a field");
        } else if (ch == '"') {
            if (!row_.cells.back().empty())
                return fail(number, "a quote inside a field that does not start with one");
            quoted_ = true;
        } else {
            row_.cells.back() += ch;
        }
    }
    if (quoted_) {  // the line end is part of the field
        row_.cells.back() += '\n';
        return false;
    }
    const bool ended = started_;
    if (ended)
        done_ = std::move(row_);
    row_ = {number + 1, {""}};
    started_ = after_quote_ = false;
    bytes_ = 0;
    return ended;
}

bool csv_rows::finish()
{
    // Reports the line where the unfinished row began, not the last one read.
    return error_.empty() && (!quoted_ || fail(row_.line, "a quoted field that never ends"));
}

csv_table read_csv(std::string_view text)
{
    csv_table table;
    text_lines lines(text);
    csv_rows rows;
    std::string line;
    while (lines.next(line)) {
        if (rows.add(line, lines.number()))
            table.rows.push_back(std::move(rows.row()));
        else if (!rows.error().empty())
            break;
    }
    if (!lines.error().empty())
        return failed(lines.number(), lines.error());
    // Also catches an error from add, which broke out of the loop above.
    if (!rows.finish())
        return failed(rows.error_line(), rows.error());
    return table;
}

void put_csv_row(std::string& out, const std::vector<std::string>& cells)
{
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0)
            out += ',';
        const std::string& cell = cells[i];
        if (!needs_quotes(cell)) {
            out += cell;
            continue;
        }
        out += '"';
        for (char ch : cell) {
            // A cell a"b goes out as "a""b", which add reads back as a"b.
            if (ch == '"')
                out += "\"\"";
            else if (ch == '\n')
                out += "\r\n";
            else if (ch != '\r')
                out += ch;
        }
        out += '"';
    }
    out += "\r\n";
}
