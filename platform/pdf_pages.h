// Printer bytes laid on PDF pages, as a line printer would put them on its paper: code page 437
// at 10 characters and 6 lines per inch, a carriage return back to the first column, a line feed
// one line down in the same column, a form feed to the top of the next page. A page is also
// ended when the paper's lines are used up, as continuous paper moves on to its next sheet (a
// label run has no form feeds: each label is a page of its own lines). Drawn with cairo in
// DejaVu Sans Mono, whose rules and box characters fill their cells, so a rule of ─ is one
// unbroken line; the text stays text, which a reader can search and copy.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/printer.h"

// The PDF page for the paper a job is meant for, in points (1/72 inch), and how many lines of
// 1/6 inch it holds: 66 lines are Letter, 70 are A4, other sheets 8.5 inches wide and as high as
// their lines; an envelope is a No. 10 lying on its side; a label is 4 inches wide.
struct pdf_sheet {
    double width, height;
    int lines;
};
pdf_sheet pdf_sheet_for(const printer_paper& paper);

class pdf_pages {
public:
    explicit pdf_pages(const printer_paper& paper);
    void add(std::string_view bytes);
    // The PDF file of the pages so far and the last one, if anything stands on it; empty when no
    // page holds anything, so that a job that printed nothing makes no file.
    std::string finish();

private:
    struct page {
        std::vector<std::string> rows;  // code page 437, one byte a column
    };
    void feed_line();
    void end_page();
    bool holds_text(const page& p) const;

    pdf_sheet sheet_;
    std::vector<page> pages_;
    page current_;
    int row_ = 0, col_ = 0;
    bool overflowed_ = false;  // the page was begun when the last one's lines ran out
};
