/*
 * Collects printer bytes in a grid of rows and columns, page by page, and draws the grid as a PDF
 * only when the job is finished. The print position outlasts each call of add, so a job may arrive
 * in pieces cut anywhere. Line feeds and form feeds move finished pages to a list; finish adds the
 * last one, draws them all through one font table and empties the list.
 */
#include "platform/pdf_pages.h"

#include <algorithm>
#include <array>

#include <cairo-pdf.h>
#include <cairo.h>

#include "platform/cp437.h"

namespace {
constexpr double points_per_inch = 72;
constexpr double column_width = points_per_inch / 10;  // 10 characters per inch
constexpr double line_height = points_per_inch / 6;    // 6 lines per inch

cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// The font, sized so that one character's advance is one column exactly: the cells of a rule
// then meet. Each byte's glyph and its UTF-8 text are looked up once.
class printer_font {
public:
    // Measuring at size 1 gives the advance per point of size: an advance of 0.6 would make the
    // size 7.2 / 0.6 = 12. The scaled font is fetched after the final size is set and belongs to
    // cr, so it is not released here.
    explicit printer_font(cairo_t* cr)
    {
        cairo_select_font_face(cr, "DejaVu Sans Mono", CAIRO_FONT_SLANT_NORMAL,
                               CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 1);
        cairo_text_extents_t em{};
        cairo_text_extents(cr, "M", &em);
        cairo_set_font_size(cr, em.x_advance > 0 ? column_width / em.x_advance : 12);
        cairo_font_extents_t extents{};
        cairo_font_extents(cr, &extents);
        // The baseline that centres the letters' height in their line.
        baseline_ = (line_height + extents.ascent - extents.descent) / 2;
        cairo_scaled_font_t* font = cairo_get_scaled_font(cr);
        for (int ch = 33; ch < 256; ++ch) {
            if (ch == 0x7F || ch == 0xFF)
                continue;  // DEL and the no-break space print nothing
            std::string text;
            append_utf8(text, cp437_to_unicode(static_cast<unsigned char>(ch)));
            cairo_glyph_t* glyphs = nullptr;
            int count = 0;
            // A byte that does not map to exactly one glyph keeps an empty text, which draw_row
            // takes as a blank column.
            if (cairo_scaled_font_text_to_glyphs(font, 0, 0, text.data(),
                                                 static_cast<int>(text.size()), &glyphs, &count,
                                                 nullptr, nullptr, nullptr) ==
                    CAIRO_STATUS_SUCCESS &&
                count == 1) {
                glyph_[ch] = glyphs[0].index;
                text_[ch] = text;
            }
            cairo_glyph_free(glyphs);
        }
    }

    // One row of a page at line `row` (from 0), each byte in its column.
    void draw_row(cairo_t* cr, const std::string& bytes, int row) const
    {
        std::vector<cairo_glyph_t> glyphs;
        std::vector<cairo_text_cluster_t> clusters;
        std::string text;
        for (std::size_t col = 0; col < bytes.size(); ++col) {
            auto ch = static_cast<unsigned char>(bytes[col]);
            if (text_[ch].empty())
                continue;
            // The x position comes from the column, not from the glyphs before it, so skipped
            // cells keep their width. Each cluster ties one glyph to its one or more UTF-8 bytes,
            // which keeps the text searchable.
            glyphs.push_back(
                {glyph_[ch], static_cast<double>(col) * column_width, row * line_height + baseline_});
            clusters.push_back({static_cast<int>(text_[ch].size()), 1});
            text += text_[ch];
        }
        if (!glyphs.empty())
            cairo_show_text_glyphs(cr, text.data(), static_cast<int>(text.size()), glyphs.data(),
                                   static_cast<int>(glyphs.size()), clusters.data(),
                                   static_cast<int>(clusters.size()),
                                   cairo_text_cluster_flags_t{});
    }

private:
    std::array<unsigned long, 256> glyph_{};
    std::array<std::string, 256> text_{};
    double baseline_ = 0;
};
}  // namespace

// Heights follow from 12 points a line: a label of 6 lines is 72 points high, and the 70 lines of
// A4 take 840 of its 842 points. A line count below 1 is taken as 1.
pdf_sheet pdf_sheet_for(const printer_paper& paper)
{
    int lines = std::max(paper.lines, 1);
    switch (paper.what) {
    case printer_paper::kind::envelope: return {9.5 * 72, 4.125 * 72, 24};
    case printer_paper::kind::label: return {4 * 72, lines * line_height, lines};
    case printer_paper::kind::sheet: break;
    }
    if (lines == 66)
        return {8.5 * 72, 11 * 72, 66};
    if (lines == 70)
        return {210 / 25.4 * 72, 297 / 25.4 * 72, 70};
    return {8.5 * 72, lines * line_height, lines};
}

pdf_pages::pdf_pages(const printer_paper& paper) : sheet_(pdf_sheet_for(paper)) {}

// A later byte replaces the one in its cell, spaces included: "AB", a carriage return and "C"
// leave "CB". Other control codes are dropped and take no column.
void pdf_pages::add(std::string_view bytes)
{
    for (char byte : bytes) {
        auto ch = static_cast<unsigned char>(byte);
        if (ch == '\r') {
            col_ = 0;
        } else if (ch == '\n') {
            feed_line();
        } else if (ch == '\f') {
            // A form feed on a page the paper has only just reached moves it no further.
            if (!(overflowed_ && row_ == 0 && !holds_text(current_)))
                end_page();
            // Only one form feed is absorbed: after 66 full lines on Letter the first changes
            // nothing, and a second one ends a blank page.
            overflowed_ = false;
            col_ = 0;
        } else if (ch >= 32) {
            if (current_.rows.size() <= static_cast<std::size_t>(row_))
                current_.rows.resize(static_cast<std::size_t>(row_) + 1);
            std::string& cells = current_.rows[static_cast<std::size_t>(row_)];
            if (cells.size() <= static_cast<std::size_t>(col_))
                cells.resize(static_cast<std::size_t>(col_) + 1, ' ');
            cells[static_cast<std::size_t>(col_)] = byte;
            ++col_;
        }
    }
}

// The column stays as it is. The flag is set after end_page because end_page clears it.
void pdf_pages::feed_line()
{
    if (++row_ < sheet_.lines)
        return;
    end_page();
    overflowed_ = true;
}

void pdf_pages::end_page()
{
    pages_.push_back(std::move(current_));
    current_ = page{};
    row_ = 0;
    overflowed_ = false;
}

bool pdf_pages::holds_text(const page& p) const
{
    return std::any_of(p.rows.begin(), p.rows.end(), [](const std::string& row) {
        return row.find_first_not_of(' ') != std::string::npos;
    });
}

// Blank pages between printed ones are kept, while a blank last page is not added.
std::string pdf_pages::finish()
{
    if (holds_text(current_))
        end_page();
    std::string file;
    if (std::none_of(pages_.begin(), pages_.end(), [this](const page& p) { return holds_text(p); }))
        return file;
    cairo_surface_t* surface =
        cairo_pdf_surface_create_for_stream(append_bytes, &file, sheet_.width, sheet_.height);
    cairo_t* cr = cairo_create(surface);
    printer_font font(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (const page& p : pages_) {
        for (std::size_t row = 0; row < p.rows.size(); ++row)
            font.draw_row(cr, p.rows[row], static_cast<int>(row));
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    // Finishing the surface sends the remaining bytes to the string, so the status is read only
    // after it.
    cairo_surface_finish(surface);
    bool written = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    pages_.clear();
    return written ? file : std::string();
}
