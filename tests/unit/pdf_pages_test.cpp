// How printer bytes become PDF pages, counted by poppler's pdfinfo on the file made: a page per
// form feed, a paper's worth of lines ends a page too (continuous paper with no form feeds), a
// form feed right where the paper has just moved on ends nothing more, and bytes with nothing
// to print make no file.
#include "platform/pdf_pages.h"

#include <filesystem>
#include <fstream>
#include <regex>

#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/unit/command_output.h"

namespace {
std::string lines(int count, const std::string& text)
{
    std::string all;
    for (int k = 0; k < count; ++k)
        all += text + "\r\n";
    return all;
}

// The number of pages pdfinfo finds in `file`, or -1 when it reads none.
int pages_of(const std::string& file)
{
    char name[] = "/tmp/quillmar-pdf-XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0)
        return -1;
    close(fd);
    std::ofstream(name, std::ios::binary) << file;
    std::string info = output_of("pdfinfo '" + std::string(name) + "' 2>&1");
    std::filesystem::remove(name);
    std::smatch found;
    return std::regex_search(info, found, std::regex(R"(Pages: +(\d+))")) ? std::stoi(found[1])
                                                                            : -1;
}

TEST(pdf_pages, pages_end_at_form_feeds_and_where_the_paper_runs_out)
{
    struct row {
        const char* name;
        std::string bytes;
        int pages;  // 0: no file at all
    };
    const row rows[] = {
        {"nothing", "", 0},
        {"blank lines only", "\r\r\n\r\n    \r\n", 0},
        {"one page ended by its form feed", "\rA\r\n\f", 1},
        {"text after the last form feed", "\rA\f\r\nB", 2},
        {"a form feed on a page with nothing on it", "\rA\f\f", 2},
        {"66 lines with no form feed", lines(66, "x"), 1},
        {"67 lines with no form feed", lines(67, "x"), 2},
        {"a form feed where the 66 lines moved the paper on", lines(66, "x") + "\fy", 2},
        {"a form feed after one more line", lines(66, "x") + "\r\n\fy", 3},
    };
    for (const row& r : rows) {
        pdf_pages pages(printer_paper{printer_paper::kind::sheet, 66});
        pages.add(r.bytes);
        std::string file = pages.finish();
        if (r.pages == 0)
            EXPECT_TRUE(file.empty()) << r.name;
        else
            EXPECT_EQ(pages_of(file), r.pages) << r.name;
    }
}
}  // namespace
