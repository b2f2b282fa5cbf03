/*
 * Reads and writes comma-separated text. read_csv walks the text once as a small state machine,
 * filling one row and pushing it at each line end outside quotes; the first error discards the
 * rows and returns only a message and its line. put_csv_row appends one record and brings line
 * breaks inside cells to CR LF.
 */
#include "quilport/csv.h"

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
    return cell.find_first_of(",\"\r\n") != std::string::npos ||
           (!cell.empty() && (cell.front() == ' ' || cell.back() == ' '));
}

// Length of the line end at text[i] (CR LF, LF or CR), 0 when there is none.
std::size_t line_end_at(std::string_view text, std::size_t i)
{
    if (text[i] == '\r')
        return i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
    return text[i] == '\n' ? 1 : 0;
}
}  // namespace

csv_table read_csv(std::string_view text)
{
    csv_table table;
    int line = 1;
    csv_row row{line, {""}};
    bool quoted = false;       // inside a quoted field
    bool after_quote = false;  // a quoted field has just closed
    bool started = false;      // the row has a character
    // line must already be counted up when this runs in the loop, because the next row takes its
    // number from it.
    auto end_row = [&] {
        if (started)
            table.rows.push_back(row);
        row = {line, {""}};
        started = after_quote = false;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        char ch = text[i];
        if (ch == '\0')
            return failed(line, "a NUL byte: this is no text file");
        std::size_t line_end = line_end_at(text, i);
        if (quoted) {
            if (ch == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                row.cells.back() += '"';
                ++i;
            } else if (ch == '"') {
                quoted = false;
                after_quote = true;
            } else if (line_end) {
                // Each kind of line end inside quotes is kept as a single '\n', which put_csv_row
                // turns back into CR LF.
                row.cells.back() += '\n';
                i += line_end - 1;
                ++line;
            } else {
                row.cells.back() += ch;
            }
            continue;
        }
        if (line_end) {
            i += line_end - 1;
            ++line;
            end_row();
            continue;
        }
        // Commas and quotes count too, so a line of just "," is a row of two empty cells, while a
        // bare line end gives none.
        started = true;
        if (ch == ',') {
            row.cells.emplace_back();
            after_quote = false;
        } else if (after_quote) {
            return failed(line, "text after the closing quote of a field");
        } else if (ch == '"') {
            if (!row.cells.back().empty())
                return failed(line, "a quote inside a field that does not start with one");
            quoted = true;
        } else {
            row.cells.back() += ch;
        }
    }
    // The row's first line is reported, since an unclosed quote swallows the rest of the text and
    // line is then near its end.
    if (quoted)
        return failed(row.line, "a quoted field that never ends");
    // Takes in a last row without a line end; after a line end started is false and nothing is
    // added.
    end_row();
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
