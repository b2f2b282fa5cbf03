// The help viewer on a help file made for the test: frames, shadows, markup, restoring, and the
// notice for a page without its marker.
#include "quillmar/help.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <sys/resource.h>
#include <unistd.h>

#include "platform/keys.h"
#include "pop/status.h"
#include "screen_fixture.h"

namespace {
class help_test : public screen_test {
protected:
    void SetUp() override
    {
        screen_test::SetUp();
        for (int row = 1; row <= 25; ++row)
            for (int col = 1; col <= 80; ++col)
                put_cell(col, row, static_cast<unsigned char>('a' + (col * row) % 26),
                         static_cast<unsigned char>(0x20 + (col + row) % 0x60));
        status(1, 7, "@4@ caller's legend");
        std::string path = drive.path("help.hlp").string();
        std::strcpy(help_file, path.c_str());
    }

    // A page record whose marker stands at offset - 1.
    void put_page(std::string& file, long offset, const std::string& record)
    {
        if (file.size() < static_cast<std::size_t>(offset - 1 + record.size() + 1))
            file.resize(offset - 1 + record.size() + 1, 'z');
        file[offset - 1] = static_cast<char>(0xDB);
        file.replace(offset, record.size(), record);
    }

    void write_help(const std::string& file) { drive.write("help.hlp", file); }
};

const std::string main_page =
    "10, 5, 69, 20\r\n60, 3\r\n3 rest ignored\r\n"
    "@15@ TITLE\r\n"
    "no switch at all\r\n"
    "@11@" +
    std::string(100, 'L') + "\r\n";

TEST_F(help_test, a_page_is_framed_shadowed_marked_up_and_given_back_on_esc)
{
    std::string file;
    put_page(file, 1, main_page);
    write_help(file);
    help_scr = 30;  // a number without a page shows page 1
    const std::string before = all_cells();
    gotoxy(12, 7);
    const text_info console = get_text_info();
    keys.key('x')
        .ext(scan::f2)
        .then([&] {
            EXPECT_EQ(cell_char(8, 4), 0xDA);
            EXPECT_EQ(cell_char(71, 4), 0xBF);
            EXPECT_EQ(cell_char(8, 21), 0xC0);
            EXPECT_EQ(cell_char(71, 21), 0xD9);
            EXPECT_EQ(cell_char(9, 4), 0xC4);
            EXPECT_EQ(cell_char(8, 12), 0xB3);
            EXPECT_EQ(cell_char(7, 12), ' ');
            EXPECT_EQ(attr_at(7, 12), 0x1D) << "outer blank";
            EXPECT_EQ(attr_at(72, 12), 0x1D) << "outer blank";
            EXPECT_EQ(attr_at(73, 10), 0x08);
            EXPECT_EQ(attr_at(74, 22), 0x08);
            EXPECT_EQ(attr_at(9, 22), 0x08);
            EXPECT_EQ(cell_char(73, 10), static_cast<unsigned char>(before[(9 * 80 + 72) * 2]));
            EXPECT_NE(attr_at(75, 10), 0x08);
            EXPECT_NE(attr_at(8, 22), 0x08);
            EXPECT_EQ(text_at(11, 5, 5), "TITLE");
            EXPECT_EQ(attr_at(11, 5), 0x1F);
            EXPECT_EQ(attr_at(10, 6), 0x11) << "a line without a switch is blue on blue";
            // The long line runs to the right edge; the cursor rest at its end is a blank.
            EXPECT_EQ(text_at(10, 7, 59), std::string(59, 'L'));
            EXPECT_EQ(attr_at(69, 7), 0x11);
            EXPECT_EQ(cell_char(70, 7), ' ') << "cut at the right edge";
            EXPECT_EQ(text_at(1, 25, 15), " Esc Exit Help ");
            EXPECT_EQ(keys.cursor_col, 69);
            EXPECT_EQ(keys.cursor_row, 7);
        })
        .key(27);
    play(help);
    EXPECT_EQ(all_cells(), before);
    const text_info after = get_text_info();
    EXPECT_EQ(after.curx, console.curx);
    EXPECT_EQ(after.cury, console.cury);
    EXPECT_EQ(after.attribute, console.attribute);
}

TEST_F(help_test, a_page_reaching_row_23_has_no_shadow)
{
    std::string file;
    put_page(file, 1, main_page);
    put_page(file, 25920, "20, 10, 60, 23 1, 1 1\r\n@15@ BROWSER\r\n");
    write_help(file);
    help_scr = 12;
    const std::string before = all_cells();
    keys.then([&] {
            EXPECT_EQ(text_at(21, 10, 7), "BROWSER");
            EXPECT_EQ(cell_char(18, 24), 0xC0);
            EXPECT_EQ(all_cells().substr((9 * 80 + 64) * 2, 4), before.substr((9 * 80 + 64) * 2, 4))
                << "columns 65 and 66 of row 10 keep their cells";
        })
        .key(27);
    play(help);
    EXPECT_EQ(all_cells(), before);
}

TEST_F(help_test, a_page_without_its_marker_shows_the_notice_until_a_key)
{
    // The notice's line stays in its box however much file text follows the offset; the text
    // fills the rest of the box up to its last cell.
    struct row {
        const char* name;
        std::size_t file_size;
        std::string last_row;  // row 13 of the box, columns 20 to 60
    };
    const row rows[] = {
        {"a few bytes after the offset", 27050, "qqqqqq" + std::string(35, ' ')},
        {"more text than the box holds", 27041 + 300, std::string(40, 'q') + " "},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        std::string file;
        put_page(file, 1, main_page);
        file.resize(r.file_size, 'q');
        write_help(file);
        help_scr = 2;
        keys = headless_backend();
        const std::string before = all_cells();
        keys.then([&] {
                EXPECT_EQ(text_at(23, 12, 35), "OFFSET INVALID: 27041  help_scr = 2");
                EXPECT_EQ(attr_at(23, 12), 15);
                EXPECT_EQ(text_at(20, 13, 41), r.last_row);
            })
            .key('k');
        play(help);
        EXPECT_EQ(all_cells(), before);
    }
}
TEST_F(help_test, the_notice_reads_the_bytes_after_the_offset_as_text)
{
    // The notice's first line ends at column 38 of its box (screen column 57); a line end in
    // the bytes that follow goes down a row in the same column, CR LF being one line end.
    struct row {
        const char* name;
        std::string after_offset;
    };
    const row rows[] = {
        {"CR LF", "\r\nXY"},
        {"LF", "\nXY"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        std::string file;
        put_page(file, 1, main_page);
        file.resize(27040, 'q');
        file += 'q';  // no marker before the offset
        file += r.after_offset;
        write_help(file);
        help_scr = 2;
        keys = headless_backend();
        keys.then([&] {
                EXPECT_EQ(text_at(20, 12, 38), "   OFFSET INVALID: 27041  help_scr = 2");
                EXPECT_EQ(text_at(58, 13, 2), "XY");
                EXPECT_EQ(text_at(20, 13, 2), "  ");
            })
            .key('k');
        play(help);
    }
}
}  // namespace

#if defined(__SANITIZE_ADDRESS__)
#define QUILLMAR_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILLMAR_UNDER_ASAN 1
#endif
#endif

#ifndef QUILLMAR_UNDER_ASAN
namespace {
// The address space this process uses now, in bytes.
long address_space_now()
{
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    return pages * sysconf(_SC_PAGESIZE);
}
}  // namespace
#endif

// A 200 MB help file (sparse: the page, then zeros) must not cost 200 MB a page: F1 once read
// the whole rest of the file, and under a memory limit ended the program with bad_alloc.
TEST_F(help_test, a_huge_help_file_costs_only_its_page)
{
#ifdef QUILLMAR_UNDER_ASAN
    GTEST_SKIP() << "the sanitizer reserves far more address space than any limit here";
#else
    std::string file;
    put_page(file, 1, main_page);
    write_help(file);
    std::filesystem::resize_file(drive.path("help.hlp"), 200L * 1024 * 1024);
    help_scr = 1;
    EXPECT_EXIT(
        {
            rlimit limit{};
            limit.rlim_cur = limit.rlim_max =
                static_cast<rlim_t>(address_space_now() + 64L * 1024 * 1024);
            setrlimit(RLIMIT_AS, &limit);
            keys.then([] {
                    if (screen_text(11, 5, 5) != "TITLE")
                        std::_Exit(2);
                })
                .key(27);
            help();
            std::_Exit(keys.keys_left() ? 3 : 0);
        },
        ::testing::ExitedWithCode(0), "");
#endif
}
