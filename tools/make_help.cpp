// make_help: builds quillmar.hlp from one plain-text source per help page.
//
//   make_help [--sizes] OUT.hlp PAGE.txt...
//
// The viewer finds a page by seeking to a byte offset compiled into the program, so every page
// must start exactly there and must not reach the next one. A page that is too big, off the
// screen or wider than its window fails the build here instead of showing garbage later.
//
// Page source:
//
//   # comment lines, and comments after a header value, start with '#'
//   offset 27041          byte offset o of the page; its marker byte stands at o - 1
//   window 6, 4, 73, 20   left, top, right, bottom: the text window, 1-based screen cells
//   cursor 1, 1           where the cursor rests, 1-based within the window
//   ---
//   one text line per window row, with colour switches such as @15@
//
// Output page: the byte 0xDB, "LEFT, TOP, RIGHT, BOTTOM HX, HY LINES" and CR LF, then each
// text line and CR LF. The bytes between pages are blanks, with a CR LF before each marker so
// that every page starts on a line of its own when the file is looked at in an editor.
//
// --sizes lists each page's size and the room left before the next page.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int screen_columns = 80;
constexpr int last_page_row = 24;  // row 25 is the status line
// The viewer reads a line as fgets does into 200 bytes: 199 characters, its line end included.
// A longer line would be split and push every later line down a row.
constexpr std::size_t max_line_chars = 198;
constexpr char page_marker = '\xDB';

struct page {
    std::string source;
    std::optional<long> offset;
    std::optional<std::vector<int>> window;  // left, top, right, bottom
    std::optional<std::vector<int>> cursor;  // hx, hy
    std::vector<std::string> lines;
    int first_text_line = 0;  // line number of the first text line in the source

    int left() const { return (*window)[0]; }
    int top() const { return (*window)[1]; }
    int right() const { return (*window)[2]; }
    int bottom() const { return (*window)[3]; }
    int width() const { return right() - left() + 1; }
    int height() const { return bottom() - top() + 1; }
};

class error_log {
public:
    void add(const std::string& where, const std::string& what)
    {
        std::cerr << "make_help: " << where << ": " << what << '\n';
        ++count_;
    }
    bool empty() const { return count_ == 0; }

private:
    int count_ = 0;
};

std::string at_line(const std::string& source, int line)
{
    return source + ":" + std::to_string(line);
}

std::string trim(const std::string& s)
{
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

// "6, 4, 73, 20" or "6 4 73 20": exactly `count` integers, nothing else.
std::optional<std::vector<int>> parse_numbers(std::string text, std::size_t count)
{
    std::replace(text.begin(), text.end(), ',', ' ');
    std::istringstream in(text);
    std::vector<int> numbers;
    int n = 0;
    while (in >> n)
        numbers.push_back(n);
    if (!in.eof() || numbers.size() != count)
        return std::nullopt;
    return numbers;
}

std::vector<std::string> read_lines(const std::string& path, bool& ok)
{
    std::ifstream in(path, std::ios::binary);
    ok = static_cast<bool>(in);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

void parse_header_line(page& p, const std::string& raw, int number, error_log& errors)
{
    const std::string line = trim(raw.substr(0, raw.find('#')));
    if (line.empty())
        return;
    const auto space = line.find_first_of(" \t");
    const std::string key = line.substr(0, space);
    const std::string value = space == std::string::npos ? "" : line.substr(space);
    const std::string where = at_line(p.source, number);

    if (key == "offset") {
        const auto n = parse_numbers(value, 1);
        if (!n || (*n)[0] < 1)
            errors.add(where, "offset needs one number, 1 or more");
        else if (p.offset)
            errors.add(where, "offset given twice");
        else
            p.offset = (*n)[0];
    } else if (key == "window") {
        const auto n = parse_numbers(value, 4);
        if (!n)
            errors.add(where, "window needs four numbers: left, top, right, bottom");
        else if (p.window)
            errors.add(where, "window given twice");
        else
            p.window = n;
    } else if (key == "cursor") {
        const auto n = parse_numbers(value, 2);
        if (!n)
            errors.add(where, "cursor needs two numbers: hx, hy");
        else if (p.cursor)
            errors.add(where, "cursor given twice");
        else
            p.cursor = n;
    } else {
        errors.add(where, "unknown header line '" + key + "' (offset, window, cursor or ---)");
    }
}

std::optional<page> parse_page(const std::string& path, error_log& errors)
{
    bool readable = false;
    const std::vector<std::string> source = read_lines(path, readable);
    if (!readable) {
        errors.add(path, "cannot read the page source");
        return std::nullopt;
    }

    page p;
    p.source = path;
    std::size_t i = 0;
    for (; i < source.size() && trim(source[i]) != "---"; ++i)
        parse_header_line(p, source[i], static_cast<int>(i + 1), errors);
    if (i == source.size()) {
        errors.add(path, "no '---' line between the header and the text");
        return std::nullopt;
    }
    p.first_text_line = static_cast<int>(i + 2);
    for (++i; i < source.size(); ++i)
        p.lines.push_back(source[i].substr(0, source[i].find_last_not_of(' ') + 1));
    // Trailing empty lines cost bytes and show nothing: the window is cleared anyway.
    while (!p.lines.empty() && p.lines.back().empty())
        p.lines.pop_back();

    if (!p.offset)
        errors.add(path, "missing 'offset' line");
    if (!p.window)
        errors.add(path, "missing 'window' line");
    if (!p.cursor)
        errors.add(path, "missing 'cursor' line");
    if (!p.offset || !p.window || !p.cursor)
        return std::nullopt;
    return p;
}

// What a text line shows, one character per cell, and whether a colour switch came before each
// cell: text before the first switch is drawn blue on blue, that is not at all.
// Only well-formed switches are accepted (@n@ or @nn@ with n 0..15): the viewer would read
// anything else after an '@' as a switch of its own making and swallow text.
struct shown_line {
    std::string cells;
    std::vector<bool> coloured;
};

std::optional<shown_line> show_line(const std::string& line, std::string& problem)
{
    shown_line shown;
    bool coloured = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        if (c < 32 || c > 126) {
            problem = "character " + std::to_string(c) + " at column " + std::to_string(i + 1) +
                      " (printable ASCII only)";
            return std::nullopt;
        }
        if (c != '@') {
            shown.cells.push_back(static_cast<char>(c));
            shown.coloured.push_back(coloured);
            continue;
        }
        const std::size_t close = line.find('@', i + 1);
        const std::string digits =
            close == std::string::npos ? "" : line.substr(i + 1, close - i - 1);
        const bool well_formed =
            !digits.empty() && digits.size() <= 2 &&
            std::all_of(digits.begin(), digits.end(), [](char d) { return d >= '0' && d <= '9'; });
        if (!well_formed || std::stoi(digits) > 15) {
            problem = "bad colour switch at column " + std::to_string(i + 1) +
                      " (write @n@ with n from 0 to 15; '@' cannot stand as text)";
            return std::nullopt;
        }
        coloured = true;
        i = close;
    }
    return shown;
}

void check_geometry(const page& p, error_log& errors)
{
    const std::string& where = p.source;
    if (p.left() > p.right() || p.top() > p.bottom())
        errors.add(where, "window is empty: left must not exceed right, nor top bottom");
    if (p.left() - 3 < 1)
        errors.add(where, "frame would start left of column 1: left must be 4 or more");
    if (p.right() + 3 > screen_columns)
        errors.add(where, "frame would pass column 80: right must be 77 or less");
    if (p.top() - 1 < 1)
        errors.add(where, "frame would start above row 1: top must be 2 or more");
    if (p.bottom() + 1 > last_page_row)
        errors.add(where, "frame would cover the status line: bottom must be 23 or less");
    // A page ending on row 22 or above casts a shadow two columns right and one row down.
    if (p.bottom() <= last_page_row - 2 && p.right() + 5 > screen_columns)
        errors.add(where, "shadow would pass column 80: with bottom " + std::to_string(p.bottom()) +
                              " right must be 75 or less");
}

void check_text(const page& p, error_log& errors)
{
    if (static_cast<int>(p.lines.size()) > p.height())
        errors.add(p.source, std::to_string(p.lines.size()) + " text lines, but the window has " +
                                 std::to_string(p.height()) + " rows");

    std::vector<std::string> cells;  // what each row shows, for the cursor check
    bool shows_anything = false;
    for (std::size_t k = 0; k < p.lines.size(); ++k) {
        const std::string where = at_line(p.source, p.first_text_line + static_cast<int>(k));
        const std::string& line = p.lines[k];
        std::string problem;
        const auto shown = show_line(line, problem);
        if (!shown) {
            errors.add(where, problem);
            cells.emplace_back();
            continue;
        }
        cells.push_back(shown->cells);
        if (line.size() > max_line_chars)
            errors.add(where, "line has " + std::to_string(line.size()) +
                                  " characters with its switches; the viewer reads 198");
        if (static_cast<int>(shown->cells.size()) > p.width())
            errors.add(where, "line shows " + std::to_string(shown->cells.size()) +
                                  " characters, the window is " + std::to_string(p.width()) +
                                  " wide");
        for (std::size_t c = 0; c < shown->cells.size(); ++c) {
            if (shown->cells[c] == ' ')
                continue;
            if (!shown->coloured[c]) {
                errors.add(where, "text before the first colour switch would be invisible");
                break;
            }
            shows_anything = true;
        }
    }
    if (!shows_anything)
        errors.add(p.source, "page shows no text");

    const int hx = (*p.cursor)[0];
    const int hy = (*p.cursor)[1];
    if (hx < 1 || hx > p.width() || hy < 1 || hy > p.height()) {
        errors.add(p.source, "cursor " + std::to_string(hx) + ", " + std::to_string(hy) +
                                 " is outside the " + std::to_string(p.width()) + " x " +
                                 std::to_string(p.height()) + " window");
    } else if (hy <= static_cast<int>(cells.size()) &&
               hx <= static_cast<int>(cells[hy - 1].size()) && cells[hy - 1][hx - 1] != ' ') {
        // The viewer writes a blank where the cursor rests.
        errors.add(p.source, "cursor rests on text and would blank it; choose a blank cell");
    }
}

std::string page_bytes(const page& p)
{
    const auto& w = *p.window;
    const auto& c = *p.cursor;
    std::string out(1, page_marker);
    out += std::to_string(w[0]) + ", " + std::to_string(w[1]) + ", " + std::to_string(w[2]) + ", " +
           std::to_string(w[3]) + " " + std::to_string(c[0]) + ", " + std::to_string(c[1]) + " " +
           std::to_string(p.lines.size()) + "\r\n";
    for (const std::string& line : p.lines)
        out += line + "\r\n";
    return out;
}

// Pages sorted by offset; reports duplicates and pages that reach the next one.
void check_layout(const std::vector<page>& pages, error_log& errors)
{
    for (std::size_t i = 0; i + 1 < pages.size(); ++i) {
        const page& p = pages[i];
        const page& next = pages[i + 1];
        if (*p.offset == *next.offset) {
            errors.add(next.source,
                       "offset " + std::to_string(*p.offset) + " is also used by " + p.source);
            continue;
        }
        // The page occupies bytes o - 1 ... o - 2 + size; the next marker stands at next - 1.
        const long size = static_cast<long>(page_bytes(p).size());
        const long room = *next.offset - *p.offset;
        if (size > room)
            errors.add(p.source, "page at offset " + std::to_string(*p.offset) + " takes " +
                                     std::to_string(size) + " bytes, but only " +
                                     std::to_string(room) + " fit before the page at offset " +
                                     std::to_string(*next.offset) + " (" + next.source +
                                     "); shorten it by " + std::to_string(size - room));
    }
}

std::string lay_out(const std::vector<page>& pages)
{
    std::string file;
    for (const page& p : pages) {
        const std::size_t start = static_cast<std::size_t>(*p.offset - 1);
        if (start > file.size()) {
            std::string gap(start - file.size(), ' ');
            if (gap.size() >= 2)
                gap.replace(gap.size() - 2, 2, "\r\n");
            file += gap;
        }
        file += page_bytes(p);
    }
    return file;
}

void list_sizes(const std::vector<page>& pages)
{
    std::cout << "offset  bytes   room  page\n";
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const long size = static_cast<long>(page_bytes(pages[i]).size());
        char row[64];
        if (i + 1 < pages.size())
            std::snprintf(row, sizeof row, "%6ld %6ld %6ld  ", *pages[i].offset, size,
                          *pages[i + 1].offset - *pages[i].offset - size);
        else
            std::snprintf(row, sizeof row, "%6ld %6ld      -  ", *pages[i].offset, size);
        std::cout << row << pages[i].source << '\n';
    }
}

// Written beside the target and renamed over it, so a failed run never leaves a help file
// that looks up to date.
bool write_file(const std::string& path, const std::string& bytes)
{
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::cerr << "make_help: cannot write " << temp << '\n';
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::cerr << "make_help: cannot rename " << temp << " to " << path << ": " << ec.message()
                  << '\n';
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    const bool sizes = !args.empty() && args.front() == "--sizes";
    if (sizes)
        args.erase(args.begin());
    if (args.size() < 2) {
        std::cerr << "usage: make_help [--sizes] OUT.hlp PAGE.txt...\n";
        return 2;
    }

    error_log errors;
    std::vector<page> pages;
    for (auto it = std::next(args.begin()); it != args.end(); ++it) {
        auto p = parse_page(*it, errors);
        if (!p)
            continue;
        check_geometry(*p, errors);
        check_text(*p, errors);
        pages.push_back(std::move(*p));
    }
    std::stable_sort(pages.begin(), pages.end(),
                     [](const page& a, const page& b) { return *a.offset < *b.offset; });
    check_layout(pages, errors);

    if (sizes)
        list_sizes(pages);
    if (!errors.empty()) {
        std::cerr << "make_help: " << args.front() << " not written\n";
        return 1;
    }
    return write_file(args.front(), lay_out(pages)) ? 0 : 1;
}
