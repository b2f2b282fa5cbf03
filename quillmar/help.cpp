/*
 * Reads one page of the help file, draws it over the current screen and puts back what it covered.
 * help() saves the text window, cursor and status line and turns help_scr into a file offset;
 * read_help_page() parses the page there and clamps its rectangle to the screen. A page with its
 * marker is drawn and stays until Esc, one without gets a notice instead. Saving has to come
 * before any drawing, because the restore steps write back the saved cells.
 */
#include "quillmar/help.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <initializer_list>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/video.h"
#include "pop/status.h"
#include "quillmar/help_table.h"
#include "quillmar/state.h"

namespace {
constexpr int help_bg = 1;
constexpr int help_bord = 13;
constexpr unsigned char frame_attr = help_bg * 16 + help_bord;  // 0x1D
constexpr unsigned char shadow_attr = 0x08;
constexpr std::size_t line_capacity = 199;  // characters of a page line, its line end included
constexpr unsigned char page_marker = 0xDB;

// A screen rectangle and its cells, clipped to the screen.
struct saved_area {
    int left, top, right, bottom;
    std::vector<unsigned char> cells;

    // The members initialise in declaration order, so `cells` is sized from the clipped edges. A
    // page with right = 77 and bottom = 22 asks for column 82 and gets 80, and restore() uses the
    // same clipped rectangle.
    saved_area(int l, int t, int r, int b)
        : left(std::max(l, 1)),
          top(std::max(t, 1)),
          right(std::min(r, 80)),
          bottom(std::min(b, 25)),
          cells(static_cast<std::size_t>((right - left + 1) * (bottom - top + 1) * 2))
    {
        save_rect(left, top, right, bottom, cells.data());
    }
    void restore() const { restore_rect(left, top, right, bottom, cells.data()); }
};

// The console state a page changes: text window, attribute, cursor, status line.
struct saved_console {
    text_info console = get_text_info();
    uint16_t status_row[80];

    saved_console()
    {
        for (int col = 1; col <= 80; ++col)
            status_row[col - 1] =
                static_cast<uint16_t>(cell_char(col, 25) | cell_attr(col, 25) << 8);
    }
    void restore() const
    {
        for (int col = 1; col <= 80; ++col)
            put_cell(col, 25, static_cast<unsigned char>(status_row[col - 1] & 0xFF),
                     static_cast<unsigned char>(status_row[col - 1] >> 8));
        // The window goes back before the cursor, as gotoxy counts from the window's corner.
        set_text_window(console.winleft, console.wintop, console.winright, console.winbottom);
        set_attr(console.attribute);
        gotoxy(console.curx, console.cury);
    }
};

// Reads numbers as "%d" does: blanks and line ends first, then an optional sign and digits.
class page_reader {
public:
    explicit page_reader(const std::string& text) : text_(text) {}

    // Without digits the result is 0. Capping at 100000 after each digit keeps a long run of
    // digits from overflowing. Reading stops at the first non-digit, so "12,5" gives 12 and leaves
    // the comma for comma().
    int number()
    {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_])))
            ++pos_;
        bool negative = pos_ < text_.size() && (text_[pos_] == '-' || text_[pos_] == '+') &&
                        text_[pos_++] == '-';
        long value = 0;
        while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_])))
            value = std::min(value * 10 + (text_[pos_++] - '0'), 100000L);
        return static_cast<int>(negative ? -value : value);
    }
    void comma()
    {
        if (pos_ < text_.size() && text_[pos_] == ',')
            ++pos_;
    }
    void skip_line()
    {
        while (pos_ < text_.size() && text_[pos_++] != '\n') {
        }
    }
    // The next line as fgets reads it into the page's line buffer: at most 199 characters, the
    // line end included (CR LF arrives as one line end). False at the end of the file.
    bool line(std::string& out)
    {
        out.clear();
        if (pos_ >= text_.size())
            return false;
        while (pos_ < text_.size() && out.size() < line_capacity) {
            char ch = text_[pos_++];
            if (ch == '\r' && pos_ < text_.size() && text_[pos_] == '\n')
                continue;
            out += ch;
            if (ch == '\n')
                break;
        }
        return true;
    }

private:
    // Held by reference: the text must outlive the reader and stay unchanged while it is read.
    const std::string& text_;
    std::size_t pos_ = 0;
};

// All a page can use: its header, then at most 22 rows of 199 characters each. Reading more
// would only cost memory (the rest of a huge file) and is never shown.
constexpr std::size_t page_bytes_max = 16 * 1024;

std::string read_from(long offset)
{
    std::string text;
    dos_file file(help_file, "r");
    if (!file.is_open() || !file.seek(offset))
        return text;
    char block[4096];
    while (text.size() < page_bytes_max) {
        std::size_t got = file.read(block, std::min(sizeof block, page_bytes_max - text.size()));
        if (got == 0)
            break;
        text.append(block, got);
    }
    return text;
}

// A damaged file must not move the page off the screen: the frame needs three columns on each
// side and a row above and below, and the status line stays visible.
void keep_on_screen(help_page& page)
{
    // Left and top are fixed first because they bound right and bottom: top = 30 becomes 23, and
    // bottom can then only be 23, which leaves one row. The cursor rest comes last, limited to the
    // resulting width and height.
    page.left = std::clamp(page.left, 4, 77);
    page.right = std::clamp(page.right, page.left, 77);
    page.top = std::clamp(page.top, 2, 23);
    page.bottom = std::clamp(page.bottom, page.top, 23);
    page.hx = std::clamp(page.hx, 1, page.right - page.left + 1);
    page.hy = std::clamp(page.hy, 1, page.bottom - page.top + 1);
}

void draw_frame(const help_page& page)
{
    int l = page.left, t = page.top, r = page.right, b = page.bottom;
    for (int row : {t - 1, b + 1}) {
        put_cell(l - 3, row, ' ', frame_attr);
        put_cell(r + 3, row, ' ', frame_attr);
        for (int col = l - 1; col <= r + 1; ++col)
            put_cell(col, row, 0xC4, frame_attr);
    }
    put_cell(l - 2, t - 1, 0xDA, frame_attr);
    put_cell(r + 2, t - 1, 0xBF, frame_attr);
    put_cell(l - 2, b + 1, 0xC0, frame_attr);
    put_cell(r + 2, b + 1, 0xD9, frame_attr);
    for (int row = t; row <= b; ++row) {
        const unsigned char side[3] = {' ', 0xB3, ' '};
        for (int i = 0; i < 3; ++i) {
            put_cell(l - 3 + i, row, side[i], frame_attr);
            put_cell(r + 1 + i, row, side[2 - i], frame_attr);
        }
    }
}

// Recolours cells and keeps their characters, so the covered text shows through. The shadow takes
// two columns right of the frame, from one row below its top, and one row under it, from two
// columns in.
void draw_shadow(const help_page& page)
{
    for (int row = page.top; row <= page.bottom + 1; ++row)
        for (int col = page.right + 4; col <= page.right + 5; ++col)
            set_cell_attr(col, row, shadow_attr);
    for (int col = page.left - 1; col <= page.right + 5; ++col)
        set_cell_attr(col, page.bottom + 2, shadow_attr);
}

void wait_for_esc()
{
    for (;;) {
        int key = get_key();
        if (key == 27)
            return;
        // An extended key arrives as 0 and then a scan code, which is read off here so that it
        // cannot pass for a key of its own, such as 27 for Esc.
        if (key == 0)
            get_key();
    }
}
}  // namespace

help_page read_help_page(long offset)
{
    help_page page;
    page.offset = offset;
    std::string text = read_from(offset - 1);
    if (text.empty() || static_cast<unsigned char>(text[0]) != page_marker) {
        // The min keeps substr from throwing on an empty text, where position 1 lies past the end.
        page.after_marker = text.substr(std::min<std::size_t>(1, text.size()), 150);
        return page;
    }
    page.marked = true;
    // The marker is removed before the reader is made, so the header starts at position 0: four
    // window edges, the cursor rest and the number of lines, as in "10,5,70,20 3,2 15".
    text.erase(0, 1);
    page_reader in(text);
    page.left = in.number();
    in.comma();
    page.top = in.number();
    in.comma();
    page.right = in.number();
    in.comma();
    page.bottom = in.number();
    page.hx = in.number();
    in.comma();
    page.hy = in.number();
    int lines = in.number();
    in.skip_line();
    keep_on_screen(page);
    // A count larger than the window is cut to its rows, at most 23 - 2 + 1 = 22; a negative one
    // gives no lines.
    lines = std::clamp(lines, 0, page.bottom - page.top + 1);
    for (int k = 0; k < lines; ++k) {
        std::string line;
        // If the text ends early, the missing rows become blanks, so `lines` still gets the
        // clamped number of entries.
        page.lines.push_back(in.line(line) ? line : std::string(line_capacity, ' '));
    }
    return page;
}

void show(int left, int y, int right, int bg, const char* mess)
{
    // Multiplying by 17 puts the same colour in foreground and background (bg 1 gives 0x11), so
    // text before the first colour switch is invisible.
    auto attr = static_cast<unsigned char>(bg * 17);
    int row = y - 1, col = left;
    while (*mess != '\0' && *mess != '\n' && col <= right) {
        if (*mess == '@') {
            colour_switch change = read_colour_switch(mess);
            attr = static_cast<unsigned char>(bg * 16 + change.colour);
            mess += change.length;
            continue;
        }
        put_cell(col++, row, static_cast<unsigned char>(*mess++), attr);
    }
    for (; col <= right; ++col)
        put_cell(col, row, ' ', static_cast<unsigned char>(bg * 17));
}

void draw_help_page(const help_page& page)
{
    draw_frame(page);
    if (page.has_shadow())
        draw_shadow(page);
    set_text_window(page.left, page.top, page.right, page.bottom);
    set_attr(frame_attr);
    clrscr();
    for (std::size_t k = 0; k < page.lines.size(); ++k)
        show(page.left, page.top + static_cast<int>(k) + 1, page.right, help_bg,
             page.lines[k].c_str());
    gotoxy(page.hx, page.hy);
    // A blank in equal foreground and background is put at the rest position; putch moves the
    // cursor on, hence the second gotoxy.
    set_attr(help_bg * 17);
    putch(' ');
    gotoxy(page.hx, page.hy);
}

// The box holds three rows: file text that would scroll it would push the notice's own line
// out, so what does not fit is left out.
void put_while_it_fits(const std::string& text)
{
    const text_info box = get_text_info();
    const int rows = box.winbottom - box.wintop + 1, cols = box.winright - box.winleft + 1;
    for (char ch : text) {
        // Writing the last cell of the bottom row would wrap and scroll the box, so that cell
        // stays empty: in a box of 41 columns and 3 rows, column 41 of row 3.
        if (wherey() == rows && (ch == '\n' || wherex() == cols))
            return;
        putch(static_cast<unsigned char>(ch));
    }
}

void offset_invalid_notice(const help_page& page)
{
    text_info console = get_text_info();
    saved_area box(20, 11, 60, 13);
    set_text_window(20, 11, 60, 13);
    set_attr(15);
    clrscr();
    cprintf("\n\r   OFFSET INVALID: %ld  help_scr = %d", page.offset, help_scr);
    put_while_it_fits(page.after_marker);
    if (get_key() == 0)
        get_key();
    set_text_window(console.winleft, console.wintop, console.winright, console.winbottom);
    box.restore();
    set_attr(console.attribute);
    gotoxy(console.curx, console.cury);
}

void help()
{
    saved_console before;
    status(1, 7, " @4@Esc @1@Exit Help");
    help_page page = read_help_page(help_offset(help_scr));
    if (!page.marked) {
        offset_invalid_notice(page);
        before.restore();
        return;
    }
    // The saved rectangle must cover all that draw_help_page() paints: the frame reaches three
    // columns and one row beyond the text, the shadow two columns and one row further. With bottom
    // = 22 the shadow falls on row 24; with 23 the frame is there and the shadow is left out, as
    // row 25 holds the status line.
    int right_edge = page.has_shadow() ? page.right + 5 : page.right + 3;
    int bottom_edge = page.has_shadow() ? page.bottom + 2 : page.bottom + 1;
    saved_area under(page.left - 3, page.top - 1, right_edge, bottom_edge);
    draw_help_page(page);
    wait_for_esc();
    under.restore();
    before.restore();
}
