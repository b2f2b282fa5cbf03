// quillmar.hlp read the way the help viewer and the introduction read it, at every offset the
// program seeks to; and make_help refusing pages that would break the file or the screen.

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "quillmar/help_table.h"

#ifndef QUILLMAR_HELP_FILE_PATH
#error "compile with -DQUILLMAR_HELP_FILE_PATH=\"path of the built quillmar.hlp\""
#endif
#ifndef MAKE_HELP_PATH
#error "compile with -DMAKE_HELP_PATH=\"path of the built make_help\""
#endif

namespace {

namespace fs = std::filesystem;

constexpr int screen_columns = 80;
constexpr int last_page_row = 24;  // row 25 is the status line

// A file that cannot be opened gives an empty string, not an error, so callers that must tell the
// two apart check for themselves.
std::string read_bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::string& help_file()
{
    static const std::string bytes = read_bytes(QUILLMAR_HELP_FILE_PATH);
    return bytes;
}

// The corners are screen positions counted from 1 and inclusive, hence the + 1 below: left 4 and
// right 77 make 74 columns. hx and hy count from 1 inside the window, not on the screen.
struct help_page {
    int left = 0, top = 0, right = 0, bottom = 0;
    int hx = 0, hy = 0;
    int lines = 0;
    std::vector<std::string> text;  // without the line ends
    std::size_t end = 0;            // index just after the page's last line end
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

// The viewer's reading: the marker at o - 1, then numbers with white space (line ends
// included) before each and a comma straight after the first three and after hx, the rest of
// that line skipped, then `lines` lines ended by CR LF.
class page_reader {
public:
    // Keeps a reference, so the file's bytes must outlive the reader. pos is an index from 0,
    // unlike the program's offsets, which count from 1.
    page_reader(const std::string& file, std::size_t pos) : file_(file), pos_(pos) {}

    // After a false return n may already be set and the position moved, so the caller has to give
    // up on the page. With comma true, "10, 5" gives 10 and stops at the blank, which the next
    // call skips.
    bool number(int& n, bool comma)
    {
        while (pos_ < file_.size() && std::string(" \t\r\n").find(file_[pos_]) != std::string::npos)
            ++pos_;
        const std::size_t start = pos_;
        if (pos_ < file_.size() && file_[pos_] == '-')
            ++pos_;
        while (pos_ < file_.size() && file_[pos_] >= '0' && file_[pos_] <= '9')
            ++pos_;
        // No digits, or a minus sign alone: std::stoi would throw on either.
        if (pos_ == start || (pos_ == start + 1 && file_[start] == '-'))
            return false;
        n = std::stoi(file_.substr(start, pos_ - start));
        if (!comma)
            return true;
        return pos_ < file_.size() && file_[pos_++] == ',';
    }

    bool line(std::string& text)
    {
        // lf == pos_ is a bare LF; testing it first keeps lf - 1 from reaching back before this
        // line. An empty line is CR LF, so lf is pos_ + 1 and the text has length 0.
        const std::size_t lf = file_.find('\n', pos_);
        if (lf == std::string::npos || lf == pos_ || file_[lf - 1] != '\r')
            return false;
        text = file_.substr(pos_, lf - 1 - pos_);
        pos_ = lf + 1;
        return true;
    }

    bool skip_line()
    {
        const std::size_t lf = file_.find('\n', pos_);
        pos_ = lf == std::string::npos ? file_.size() : lf + 1;
        return lf != std::string::npos;
    }

    std::size_t pos() const { return pos_; }

private:
    const std::string& file_;
    std::size_t pos_;
};

// `why` is written only on failure, so it means nothing when a page is returned.
std::optional<help_page> read_page(const std::string& file, long offset, std::string& why)
{
    // Offset 300 means the marker at index 299. Offset 0 wraps to the largest size_t and is caught
    // by the size test. The cast to unsigned char is needed because a plain char holding 0xDB may
    // be negative.
    const std::size_t at = static_cast<std::size_t>(offset - 1);
    if (at >= file.size() || static_cast<unsigned char>(file[at]) != 0xDB) {
        why = "no page marker 0xDB at byte " + std::to_string(at);
        return std::nullopt;
    }
    page_reader in(file, at + 1);
    help_page p;
    // || works from left to right, so the numbers are taken in file order. skip_line() has to come
    // last: it leaves the reader at the start of the first text line.
    if (!in.number(p.left, true) || !in.number(p.top, true) || !in.number(p.right, true) ||
        !in.number(p.bottom, false) || !in.number(p.hx, true) || !in.number(p.hy, false) ||
        !in.number(p.lines, false) || !in.skip_line()) {
        why = "header is not LEFT, TOP, RIGHT, BOTTOM HX, HY LINES";
        return std::nullopt;
    }
    for (int k = 0; k < p.lines; ++k) {
        std::string text;
        if (!in.line(text)) {
            why = "text line " + std::to_string(k + 1) + " is not ended by CR LF";
            return std::nullopt;
        }
        p.text.push_back(text);
    }
    p.end = in.pos();
    return p;
}

// A text line as the screen shows it, colour switches read the viewer's way: '@', a digit,
// then either the closing '@' or a second digit and any closing character.
struct shown_line {
    std::string cells;
    bool hidden_text = false;  // something other than blanks before the first switch
};

shown_line show(const std::string& line)
{
    shown_line shown;
    bool switched = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '@') {
            // The loop's own ++i passes the closing character. "@5@" has its second '@' two places
            // on, so i moves by 2; "@15@" has a digit there, so it moves by 3. A switch cut short
            // by the line's end carries i past it and ends the loop.
            i += (i + 2 < line.size() && line[i + 2] == '@') ? 2 : 3;
            switched = true;
            continue;
        }
        if (!switched && line[i] != ' ')
            shown.hidden_text = true;
        shown.cells.push_back(line[i]);
    }
    return shown;
}

struct page_ref {
    std::string name;
    long offset;
};

// googletest finds this by argument-dependent lookup and prints the parameter with it.
void PrintTo(const page_ref& ref, std::ostream* out)
{
    *out << ref.name << " at offset " << ref.offset;
}

// The names become test names, so they must be unique and hold only letters, digits and
// underscores.
std::vector<page_ref> every_page_ref()
{
    std::vector<page_ref> refs;
    for (const help_entry& entry : help_table)
        refs.push_back({"help_scr_" + std::to_string(entry.help_scr), entry.offset});
    for (int k = 0; k < 9; ++k)
        refs.push_back({"introduction_" + std::to_string(k + 1), intro_offsets[k]});
    return refs;
}

class help_file_page : public testing::TestWithParam<page_ref> {
protected:
    // A fatal failure here keeps googletest from running the test body, so page() is not reached
    // with an empty optional.
    void SetUp() override
    {
        ASSERT_FALSE(help_file().empty()) << "cannot read " << QUILLMAR_HELP_FILE_PATH;
        std::string why;
        page_ = read_page(help_file(), GetParam().offset, why);
        ASSERT_TRUE(page_) << "offset " << GetParam().offset << ": " << why;
    }
    const help_page& page() const { return *page_; }

private:
    std::optional<help_page> page_;
};

TEST_P(help_file_page, frame_and_shadow_stay_on_the_screen_above_the_status_line)
{
    const help_page& p = page();
    EXPECT_LE(p.left, p.right);
    EXPECT_LE(p.top, p.bottom);
    // The frame takes three columns and one row beyond the window on each side, which leaves
    // columns 4 to 77 and rows 2 to 23 for the window.
    EXPECT_GE(p.left - 3, 1) << "frame left of column 1";
    EXPECT_LE(p.right + 3, screen_columns) << "frame right of column 80";
    EXPECT_GE(p.top - 1, 1) << "frame above row 1";
    EXPECT_LE(p.bottom + 1, last_page_row) << "frame over the status line";
    // The shadow reaches two columns and one row past the frame. With bottom at 22 it ends on row
    // 24, and right may be at most 75; with bottom at 23 no row is left for it and these limits do
    // not apply.
    if (p.bottom <= last_page_row - 2) {
        EXPECT_LE(p.right + 5, screen_columns) << "shadow right of column 80";
        EXPECT_LE(p.bottom + 2, last_page_row) << "shadow over the status line";
    }
}

TEST_P(help_file_page, text_fits_the_window_and_is_visible)
{
    const help_page& p = page();
    EXPECT_LE(p.lines, p.height());
    bool shows_anything = false;
    for (std::size_t k = 0; k < p.text.size(); ++k) {
        const shown_line shown = show(p.text[k]);
        // Read as fgets reads into 200 bytes: 199 characters with the line end.
        EXPECT_LE(p.text[k].size(), 198u) << "line " << k + 1 << " would be split in two";
        // Cells are counted, not bytes: "@15@Title" takes 9 characters in the file but 5 columns
        // on the screen.
        EXPECT_LE(static_cast<int>(shown.cells.size()), p.width())
            << "line " << k + 1 << " is cut at the window edge: " << shown.cells;
        EXPECT_FALSE(shown.hidden_text)
            << "line " << k + 1 << " has text before its first colour switch: " << p.text[k];
        shows_anything = shows_anything || shown.cells.find_first_not_of(' ') != std::string::npos;
    }
    EXPECT_TRUE(shows_anything) << "the page is blank";
}

TEST_P(help_file_page, cursor_rests_on_a_blank_cell_inside_the_window)
{
    const help_page& p = page();
    // These checks are fatal because hx and hy are used as indexes below, where a 0 would read
    // before the start.
    ASSERT_GE(p.hx, 1);
    ASSERT_LE(p.hx, p.width());
    ASSERT_GE(p.hy, 1);
    ASSERT_LE(p.hy, p.height());
    // The viewer writes a blank where the cursor rests.
    if (p.hy <= static_cast<int>(p.text.size())) {
        // Rows past the last line and cells past a line's end hold no text, so only positions
        // inside the text are compared. With the cursor at 1, 1 on "@15@Title" the cell is 'T' and
        // the check fails.
        const std::string cells = show(p.text[p.hy - 1]).cells;
        if (p.hx <= static_cast<int>(cells.size())) {
            EXPECT_EQ(cells[p.hx - 1], ' ') << "the cursor would blank out text";
        }
    }
}

TEST_P(help_file_page, ends_before_the_next_page_starts)
{
    std::set<long> offsets;
    for (const page_ref& ref : every_page_ref())
        offsets.insert(ref.offset);
    // The first offset greater than the page's own; the set has already merged entries that share
    // a page. If it is 300, that marker is at index 299, and `end`, being one past the page, may
    // equal 299 but not pass it.
    const auto next = offsets.upper_bound(GetParam().offset);
    const std::size_t limit =
        next == offsets.end() ? help_file().size() : static_cast<std::size_t>(*next - 1);
    EXPECT_LE(page().end, limit);
}

INSTANTIATE_TEST_SUITE_P(every_offset_the_program_reads, help_file_page,
                         testing::ValuesIn(every_page_ref()),
                         [](const testing::TestParamInfo<page_ref>& test) {
                             return test.param.name;
                         });

// --- make_help -------------------------------------------------------------------------------

struct page_file {
    std::string name;
    std::string text;
};

// The lines end in a plain LF here, so the CR LF that read_page demands has to come from
// make_help. window and cursor are pasted in unchecked, which lets a test pass values that break
// the rules.
std::string source(long offset, const std::string& window, const std::string& cursor,
                   const std::vector<std::string>& lines)
{
    std::string s = "# test page\noffset " + std::to_string(offset) + "\nwindow " + window +
                    "\ncursor " + cursor + "\n---\n";
    for (const std::string& line : lines)
        s += line + "\n";
    return s;
}

// A small valid page to stand beside a bad one.
page_file good_page(const std::string& name, long offset)
{
    // The window is 21 columns wide and the first line shows 5 cells, so the cursor at column 21
    // rests on a blank.
    return {name, source(offset, "10, 5, 30, 8", "21, 1", {"@15@ Fine", "@11@ two lines"})};
}

// status stays -1 without a normal exit. wrote_output tells an empty help file from none at all,
// which output alone cannot.
struct run_result {
    bool exited = false;
    int status = -1;
    std::string errors;
    bool wrote_output = false;
    std::string output;
};

class make_help_run : public testing::Test {
protected:
    void SetUp() override
    {
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');  // parameterised names hold '/'
        // The process id and the test name keep tests that run side by side out of each other's
        // files.
        dir_ = fs::temp_directory_path() / ("make_help_" + std::to_string(::getpid()) + "_" + name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    run_result run(const std::vector<page_file>& pages) const
    {
        std::string command = "'" MAKE_HELP_PATH "' '" + (dir_ / "out.hlp").string() + "'";
        for (const page_file& page : pages) {
            // The temporary stream closes at the end of this statement, so the page is complete
            // before make_help starts.
            std::ofstream(dir_ / page.name, std::ios::binary) << page.text;
            command += " '" + (dir_ / page.name).string() + "'";
        }
        command += " 2>'" + (dir_ / "errors.txt").string() + "'";
        // std::system returns a wait status, not an exit code, or -1 if no process could be made.
        // WEXITSTATUS means something only after a normal exit.
        const int raw = std::system(command.c_str());
        run_result result;
        result.exited = raw != -1 && WIFEXITED(raw);
        result.status = result.exited ? WEXITSTATUS(raw) : -1;
        result.errors = read_bytes(dir_ / "errors.txt");
        result.wrote_output = fs::exists(dir_ / "out.hlp");
        if (result.wrote_output)
            result.output = read_bytes(dir_ / "out.hlp");
        return result;
    }

private:
    fs::path dir_;
};

// Reading the output back with read_page holds make_help to the same format as the built help
// file. The cursor at 1, 2 is allowed because the second line is empty.
TEST_F(make_help_run, lays_pages_at_their_offsets_in_the_viewers_format)
{
    // Bottom 23 casts no shadow, so right may reach 77; the third line fills the 74 columns.
    const run_result ok = run({
        {"full.txt", source(1, "4, 2, 77, 23", "1, 2",
                            {"@15@ Title", "", "@15@" + std::string(74, 'x'), "@14@F1 @11@help"})},
        good_page("second.txt", 300),
    });
    ASSERT_TRUE(ok.exited);
    ASSERT_EQ(ok.status, 0) << ok.errors;
    ASSERT_TRUE(ok.wrote_output);

    std::string why;
    const auto first = read_page(ok.output, 1, why);
    ASSERT_TRUE(first) << why;
    EXPECT_EQ(first->left, 4);
    EXPECT_EQ(first->top, 2);
    EXPECT_EQ(first->right, 77);
    EXPECT_EQ(first->bottom, 23);
    EXPECT_EQ(first->hx, 1);
    EXPECT_EQ(first->hy, 2);
    EXPECT_EQ(first->text,
              (std::vector<std::string>{"@15@ Title", "", "@15@" + std::string(74, 'x'),
                                        "@14@F1 @11@help"}));
    // The second page's marker is at index 299, so the first may end there at the latest.
    EXPECT_LE(first->end, 299u);

    const auto second = read_page(ok.output, 300, why);
    ASSERT_TRUE(second) << why;
    EXPECT_EQ(second->text, (std::vector<std::string>{"@15@ Fine", "@11@ two lines"}));
}

struct bad_pages {
    const char* fault;
    std::vector<page_file> pages;
    const char* blamed;  // the file the message must name
    const char* reason;  // and the words that say what is wrong
};

// make_help_run is already a testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class make_help_refuses : public make_help_run, public testing::WithParamInterface<bad_pages> {};

TEST_P(make_help_refuses, with_a_message_naming_the_page_and_no_help_file)
{
    const bad_pages& bad = GetParam();
    const run_result r = run(bad.pages);
    ASSERT_TRUE(r.exited) << bad.fault << ": make_help crashed";
    EXPECT_NE(r.status, 0) << bad.fault;
    EXPECT_NE(r.errors.find(bad.blamed), std::string::npos)
        << bad.fault << ": message does not name " << bad.blamed << ":\n"
        << r.errors;
    EXPECT_NE(r.errors.find(bad.reason), std::string::npos)
        << bad.fault << ": refused for another reason:\n"
        << r.errors;
    EXPECT_FALSE(r.wrote_output) << bad.fault;
}

// With its switch and CR LF such a line takes 46 bytes, so three take 138 and pass the 119 bytes
// before offset 120. Each shows only 40 cells in a window of 57, so the length is the page's one
// fault.
const std::string forty(40, 'x');

// Each page breaks the rule its case names and keeps clear of the others, or the reason would not
// match. Right at 76 puts the frame at column 79, which fits, but the shadow at 81. Columns 4 to
// 13 make a window of 10, and "@15@1234567890@14@1" shows 11 cells. In "@11@mail us @ home" the
// stray '@' is the 13th character, counted with the switch. The last two are written out by hand
// because source() always gives a window and a '---' line.
INSTANTIATE_TEST_SUITE_P(
    bad_pages, make_help_refuses,
    testing::Values(
        bad_pages{"page runs into the next page",
                  {{"big.txt", source(1, "4, 2, 60, 10", "56, 1",
                                      {"@15@" + forty, "@15@" + forty, "@15@" + forty})},
                   good_page("next.txt", 120)},
                  "big.txt",
                  "fit before the page at offset 120"},
        bad_pages{"line wider than the window once switches are removed",
                  {{"wide.txt", source(1, "4, 2, 13, 5", "1, 2", {"@15@1234567890@14@1"})}},
                  "wide.txt",
                  "shows 11 characters, the window is 10 wide"},
        bad_pages{"more lines than window rows",
                  {{"tall.txt", source(1, "4, 2, 20, 3", "17, 1", {"@15@a", "@15@b", "@15@c"})}},
                  "tall.txt",
                  "3 text lines, but the window has 2 rows"},
        bad_pages{"frame left of column 1",
                  {{"left.txt", source(1, "3, 2, 20, 5", "17, 1", {"@15@a"})}},
                  "left.txt",
                  "left of column 1"},
        bad_pages{"frame over the status line",
                  {{"low.txt", source(1, "10, 2, 70, 24", "60, 1", {"@15@a"})}},
                  "low.txt",
                  "status line"},
        bad_pages{"shadow past column 80",
                  {{"shadow.txt", source(1, "10, 2, 76, 20", "60, 1", {"@15@a"})}},
                  "shadow.txt",
                  "shadow would pass column 80"},
        bad_pages{"cursor outside the window",
                  {{"cursor.txt", source(1, "4, 2, 20, 5", "18, 1", {"@15@a"})}},
                  "cursor.txt",
                  "outside the 17 x 4 window"},
        bad_pages{"cursor resting on text, which the viewer blanks",
                  {{"blot.txt", source(1, "4, 2, 20, 5", "1, 1", {"@15@Title"})}},
                  "blot.txt",
                  "cursor rests on text"},
        bad_pages{"text before the first colour switch is invisible",
                  {{"hidden.txt", source(1, "4, 2, 40, 5", "30, 1", {"Title @15@shown"})}},
                  "hidden.txt",
                  "before the first colour switch"},
        bad_pages{"a stray @ would be read as a colour switch",
                  {{"at.txt", source(1, "4, 2, 40, 5", "30, 1", {"@11@mail us @ home"})}},
                  "at.txt",
                  "bad colour switch at column 13"},
        bad_pages{"non-ASCII text",
                  {{"latin.txt", source(1, "4, 2, 40, 5", "30, 1", {"@11@caf\xe9"})}},
                  "latin.txt",
                  "character 233"},
        bad_pages{"two pages at one offset",
                  {good_page("first.txt", 500), good_page("again.txt", 500)},
                  "again.txt",
                  "offset 500 is also used by"},
        bad_pages{"header without a window",
                  {{"nowindow.txt", "offset 1\ncursor 1, 1\n---\n@15@a\n"}},
                  "nowindow.txt",
                  "missing 'window'"},
        bad_pages{"no line between header and text",
                  {{"noline.txt", "offset 1\nwindow 4, 2, 20, 5\ncursor 17, 1\n@15@a\n"}},
                  "noline.txt",
                  "no '---' line"}),
    [](const testing::TestParamInfo<bad_pages>& test) {
        // A test name may hold only letters, digits and underscores, so two faults must still
        // differ once their other characters have become '_'. The cast keeps isalnum defined for
        // negative chars.
        std::string name = test.param.fault;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

}  // namespace
