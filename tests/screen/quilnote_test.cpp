// The event checker on the headless backend: usage, the directory it searches and remembers,
// the scan of every event file, the prompt with its keys and its ten seconds, and the contact
// manager started by its stored path and waited for.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/dates.h"
#include "core/program_file.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/video.h"
#include "pop/pop.h"
#include "quilnote/checker.h"
#include "quilnote/state.h"
#include "tests/unit/ordinary_user.h"

namespace fs = std::filesystem;

namespace {
// Expected first in the output of each run except one that prints the usage, even when a directory
// is given or turns out to be invalid.
const std::string hint = "Type quilnote -h for instructions\n";
const std::string usage =
    "\nUSAGE: quilnote [-h] [directory]\n\n-h\n  help option which displays this\ndirectory\n  "
    "specifies which directory to search for the Quillmar data files.  If\n  omitted, searches "
    "the last directory specified.  c:\\quillmar\\data\n  is the default.\n";
const std::string invalid = "\nERROR: invalid directory specified.\n";

// An event record: the date with its weekday, the company and the comment, blank-padded.
std::string event_record(const std::string& date, const std::string& company = "ACME")
{
    // A record is 122 bytes: 8 for the date, 4 for the weekday and a NUL, 49 for the company and a
    // NUL, 58 for the comment and a NUL. The weekday is Mon whatever the date. The company may
    // have 49 characters at most: with 50, 49 - 50 wraps round to a huge count and the string
    // constructor throws.
    std::string record = date + " Mon";
    record += '\0';
    record += company + std::string(49 - company.size(), ' ') + '\0';
    record += std::string(58, ' ') + '\0';
    return record;
}

std::string read_file(const fs::path& path)
{
    // Binary mode keeps the bytes as they are, which the comparison of whole program files relies
    // on. A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A private drive C: with the program directory c:\quillmar\ holding a copy of the checker, its
// empty data directory, a fixed today, and the checker started in the drive's top directory.
class checker_test : public ::testing::Test {
protected:
    // The order matters. The program is copied before the current directory changes, so that a
    // relative build path would still be found, and the screen is copied once the headless backend
    // is in place, as the picture later tests compare with.
    void SetUp() override
    {
        char pattern[] = "/tmp/quilnote-test-XXXXXX";
        root = mkdtemp(pattern);
        setenv("QUILLMAR_DRIVE_C", root.c_str(), 1);
        fs::create_directories(root / data);
        program = root / "quillmar/quilnote.exe";
        fs::copy_file(QUILNOTE_EXE_PATH, program);
        started_in = fs::current_path();
        fs::current_path(root);
        reset_state();
        // Points the checker at the private copy, so that the directory it remembers is written
        // there and the built program file stays as it was. It comes after reset_state, the same
        // order the test of failed remembering uses in each round.
        std::strcpy(this_exe, program.c_str());
        set_backend(&keys);
        set_fixed_date({2026, 12, 22});
        blank_screen = cells();
    }
    // Undoes SetUp. The backend is a member of the fixture, so it is taken out before the fixture
    // is destroyed, and the current directory is restored before the tree it lies in is removed.
    void TearDown() override
    {
        clear_fixed_date();
        set_backend(nullptr);
        fs::current_path(started_in);
        unsetenv("QUILLMAR_DRIVE_C");
        fs::remove_all(root);
    }

    // Runs the checker with these arguments after its name; gives its exit status, -1 when it
    // asked for a key past the script.
    int check(std::vector<std::string> args = {})
    {
        // The name goes in before any pointer is taken: inserting moves the strings, and the
        // pointers in argv would then be left dangling.
        args.insert(args.begin(), "quilnote");
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        // Ends argv with a null pointer, as the one main receives does. It is not counted in the
        // argument count.
        argv.push_back(nullptr);
        try {
            check_events(static_cast<int>(args.size()), argv.data());
        } catch (const program_ended& ended) {
            // The checker reports its end by throwing program_ended, which is how a test gets an
            // exit status while its own process lives on.
            return ended.status;
        } catch (const script_exhausted&) {
        }
        // Reached when the script ran out, and also if check_events were simply to return, so a
        // test that expects 0 fails in both cases.
        return -1;
    }
    // The same, and every key of the script must have been read.
    int play(std::vector<std::string> args = {})
    {
        // A key left over usually means that an expected prompt did not come up. The check does
        // not stop the test, so the status is still returned and compared.
        int status = check(std::move(args));
        EXPECT_FALSE(keys.keys_left()) << "the checker ended before the script did";
        return status;
    }

    static void write(const fs::path& path, const std::string& bytes)
    {
        // Parent directories are made as needed, so a test can name a file in a new directory
        // directly. An existing file is replaced, and the stream is a temporary that closes at the
        // end of its statement, so the bytes are in the file before the checker runs.
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::string remembered() const
    {
        // Reads the field back from the program file on disk, not from the checker's memory. A
        // failed read is reported and gives an empty string instead of indexing an empty list.
        slot_values values;
        EXPECT_TRUE(read_slots(program, quilnote_settings, values));
        return values.empty() ? "" : values[qn_slot::remembered_dir];
    }
    // The remembered field's 99 bytes: the directory, its NUL and blanks; a directory of 99
    // characters ends at the field's final NUL instead.
    static std::string field_of(const std::string& dir)
    {
        // For the 16 characters of c:\quillmar\data this gives 16 + 1 NUL + 82 blanks = 99 bytes;
        // for 98 characters it gives the NUL and no blanks. The test for 99 comes first because 98
        // - size would wrap round there.
        return dir.size() >= 99 ? dir : dir + '\0' + std::string(98 - dir.size(), ' ');
    }
    // What the copy of the checker writes when it is run on its own, without an argument.
    std::string run_program_file() const
    {
        // The copy runs as a process of its own and inherits the drive setting and the current
        // directory, but none of the test's memory, so it can know a remembered directory only
        // from its file. Standard output alone is collected.
        std::string output;
        if (std::FILE* out = popen(program.c_str(), "r")) {
            char buffer[256];
            while (std::size_t got = std::fread(buffer, 1, sizeof buffer, out))
                output.append(buffer, got);
            pclose(out);
        }
        return output;
    }
    static std::string cells()
    {
        // Two bytes a cell, character and attribute, so a change of colour alone shows up too. The
        // explicit length keeps zero bytes from cutting the copy short.
        return {reinterpret_cast<const char*>(video_memory()), screen_cells * 2};
    }
    static std::string text_at(int col, int row, int length)
    {
        return screen_text(col, row, length);
    }

    // Relative on purpose: it is joined to root, and an absolute path on the right of the join
    // would replace root altogether.
    const fs::path data = "quillmar/data";
    fs::path root, program, started_in;
    headless_backend keys;
    std::string blank_screen;
};

TEST_F(checker_test, a_first_argument_starting_with_a_dash_or_slash_prints_the_usage)
{
    // A dash alone counts as an option too. The remembered directory is checked after the loop to
    // show that no option was taken for a directory.
    for (const char* option : {"-h", "-x", "/?", "/h", "-"}) {
        keys.output.clear();
        EXPECT_EQ(play({option}), 0) << option;
        EXPECT_EQ(keys.output, usage) << option;
    }
    EXPECT_EQ(remembered(), field_of("c:\\quillmar\\data"));
}

TEST_F(checker_test, the_shipped_remembered_directory_is_searched)
{
    // The year 93 is read as 2093, so the event is not due: the file is listed and no prompt waits
    // for a key.
    write(root / data / "work.evn", event_record("12/31/93"));
    EXPECT_EQ(play(), 0);
    EXPECT_EQ(keys.output, hint + "Checking work.evn\n\r");
    EXPECT_EQ(fs::current_path(), root) << "not back in the directory it started in";
}

TEST_F(checker_test, a_new_directory_is_remembered_and_the_same_one_is_not_written)
{
    write(root / "other/empty.evn", "");
    EXPECT_EQ(play({"c:\\other"}), 0);
    EXPECT_EQ(keys.output, hint + "Checking empty.evn\n\r");
    EXPECT_EQ(remembered(), field_of("c:\\other"));

    // The file holds c:\other by now, yet giving the directory the program started with must not
    // write it again. The inode is compared as well as the bytes, since a file replaced by an
    // identical copy would pass on bytes alone.
    struct stat before {};
    stat(program.c_str(), &before);
    std::string bytes = read_file(program);
    keys.output.clear();
    EXPECT_EQ(play({"c:\\quillmar\\data"}), 0) << "the directory the program started with";
    EXPECT_EQ(keys.output, hint);
    struct stat after {};
    stat(program.c_str(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(read_file(program), bytes);
}

TEST_F(checker_test, an_invalid_directory_is_reported_and_not_remembered)
{
    // An invalid directory still ends with status 0, so the message after the hint is what tells
    // the user.
    for (const char* dir : {"c:\\nowhere", "d:\\data", "quillmar/data/work.evn"}) {
        keys.output.clear();
        EXPECT_EQ(play({dir}), 0) << dir;
        EXPECT_EQ(keys.output, hint + invalid) << dir;
        EXPECT_EQ(remembered(), field_of("c:\\quillmar\\data")) << dir;
    }
}

// The field holds 99 bytes before its final NUL: a directory of 98 characters and its NUL, or
// one of 99 that the final NUL ends. A longer one is searched and not remembered. The checker's
// own program file, run afterwards, searches what was remembered.
TEST_F(checker_test, directories_of_98_and_99_characters_are_remembered_and_longer_ones_not)
{
    struct row {
        std::size_t length;
        bool remembered;
    };
    const row rows[] = {{98, true}, {99, true}, {100, false}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.length);
        const std::string name(r.length - 3, static_cast<char>('a' + r.length % 26));
        const std::string dir = "c:\\" + name;
        write(root / name / "a.evn", "");
        // Puts the shipped directory back in the field. Without it the row of 100 characters would
        // find the 99 characters of the row before still remembered.
        new_dir("c:\\quillmar\\data");
        keys.output.clear();
        EXPECT_EQ(play({dir}), 0);
        EXPECT_EQ(keys.output, hint + "Checking a.evn\n\r") << "searched";
        EXPECT_EQ(remembered(), field_of(r.remembered ? dir : "c:\\quillmar\\data"));
        // A fresh process must find the directory from the field alone, which proves that the
        // 99-character form without its own NUL reads back whole. For 100 characters it searches
        // the empty shipped directory and prints just the hint.
        EXPECT_EQ(run_program_file(), hint + (r.remembered ? "Checking a.evn\n\r" : ""));
    }
}

TEST_F(checker_test, a_host_path_is_a_directory_not_an_option)
{
    // The path starts with a slash, as /? and /h do, but must be searched and remembered as a
    // directory.
    write(root / "host/a.evn", "");
    EXPECT_EQ(play({(root / "host").string()}), 0);
    EXPECT_EQ(keys.output, hint + "Checking a.evn\n\r");
    EXPECT_EQ(remembered(), field_of((root / "host").string()));
}

// A shell's start-up file runs the checker from wherever the shell starts, so a directory given
// relative to the current one is remembered as the directory it named then.
TEST_F(checker_test, a_relative_directory_is_remembered_as_the_directory_it_named)
{
    write(root / data / "work.evn", event_record("12/31/93"));
    const std::string found = hint + "Checking work.evn\n\r";
    // The canonical form has symbolic links resolved, so the expected text holds even where the
    // temporary directory is reached through a link.
    const std::string whole = fs::canonical(root / data).string();
    for (const char* dir : {"quillmar/data", "quillmar\\data", "./quillmar/data"}) {
        keys.output.clear();
        EXPECT_EQ(play({dir}), 0) << dir;
        EXPECT_EQ(keys.output, found) << dir;
        EXPECT_EQ(remembered(), field_of(whole)) << dir;

        // From here quillmar/data names nothing, so a directory remembered as it was typed would
        // not be found. The current directory and the field are both put back for the next
        // spelling.
        fs::current_path(root / "quillmar");
        keys.output.clear();
        EXPECT_EQ(play(), 0) << dir;
        EXPECT_EQ(keys.output, found) << "searched from elsewhere after " << dir;
        fs::current_path(root);
        new_dir("c:\\quillmar\\data");
    }
}

TEST_F(checker_test, a_program_file_it_may_not_write_keeps_its_directory_and_the_scan_goes_on)
{
    // Takes the write permission away from the owner too, while the file can still be read and
    // run.
    chmod(program.c_str(), 0555);
    write(root / "other/b.evn", "");
    EXPECT_EQ(play({"c:\\other"}), 0);
    EXPECT_EQ(keys.output, hint + "Checking b.evn\n\r");
    EXPECT_EQ(remembered(), field_of("c:\\quillmar\\data"));
}

// Each way remembering can fail: the search goes on, standard output is as ever, the status is 0,
// and standard error names the directory and why it was not remembered.
TEST_F(checker_test, a_directory_it_cannot_remember_is_told_on_standard_error_with_why)
{
    const std::string long_name(95, 'x');
    write(root / "other" / long_name / "b.evn", "");
    write(root / "other/b.evn", "");
    write(root / "stub.exe", "MZ");
    struct {
        const char* what;
        std::string dir;
        std::function<void()> fail;  // makes the remembering fail, and is undone after
        std::string why;
    } cases[] = {
        {"a name too long for the field", "c:\\other\\" + long_name, [] {},
         "its name is longer than 99 characters"},
        {"a disk that fills up during the copy", "c:\\other",
         [] {
             // Lowers the soft limit alone to 4096 bytes, so a longer write fails as it would on a
             // full disk. The hard limit stays, which lets the test raise the soft one again.
             rlimit small{};
             getrlimit(RLIMIT_FSIZE, &small);
             small.rlim_cur = 4096;
             setrlimit(RLIMIT_FSIZE, &small);
         },
         "could not be rewritten (File too large)"},
        {"a program file that is not the checker's", "c:\\other",
         [this] { std::strcpy(this_exe, (root / "stub.exe").c_str()); },
         "cannot be read as the checker's program file"},
    };
    for (const auto& c : cases) {
        // Also undoes the stub program path, should a case have set it in the round before.
        reset_state();
        std::strcpy(this_exe, program.c_str());
        keys.output.clear();
        rlimit before{};
        getrlimit(RLIMIT_FSIZE, &before);
        // Going over the file size limit raises SIGXFSZ, whose default action ends the process.
        // With it ignored the write fails with an error the checker can report.
        auto* previous = std::signal(SIGXFSZ, SIG_IGN);
        c.fail();
        ::testing::internal::CaptureStderr();
        int status = play({c.dir});
        std::string told = ::testing::internal::GetCapturedStderr();
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, previous);
        EXPECT_EQ(status, 0) << c.what;
        EXPECT_EQ(keys.output, hint + "Checking b.evn\n\r") << c.what;
        // Searching backwards from position 0 can match only at the start, so this tests that the
        // message begins with the text.
        EXPECT_EQ(told.rfind("quilnote: " + c.dir + " is searched but not remembered: ", 0), 0u)
            << c.what << ": " << told;
        EXPECT_NE(told.find(c.why), std::string::npos) << c.what << ": " << told;
        EXPECT_EQ(remembered(), field_of("c:\\quillmar\\data")) << c.what;
    }
}

// A program file of another user's (the copy installed by root, run by everyone).
TEST_F(checker_test, another_users_program_file_is_told_as_not_changeable)
{
    write(root / "other/b.evn", "");
    // mkdtemp makes the directory for its owner alone. Other users are now let in to read and
    // search but not to write, so they reach the program file and cannot replace it.
    fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    RUN_AS_ORDINARY_USER([&] {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(play({"c:\\other"}), 0);
        std::string told = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(keys.output, hint + "Checking b.evn\n\r");
        EXPECT_EQ(told, "quilnote: c:\\other is searched but not remembered: this user may not "
                        "change " +
                            program.string() + " or its directory\n");
    });
    EXPECT_EQ(remembered(), field_of("c:\\quillmar\\data"));
}

TEST_F(checker_test, every_event_file_is_listed_and_one_without_due_events_gives_no_prompt)
{
    struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"all later, the last of many blocks too",
         [] {
             std::string many;
             for (int i = 0; i < 5000; ++i)
                 many += event_record("12/23/26");
             return many;
         }()},
        {"a partial record after the last", event_record("01/01/27") + "12/23/26 "},
    };
    for (const auto& c : cases) {
        fs::remove_all(root / data);
        // The capitals show that the extension is matched in either case and the name is printed
        // as it stands on the disk. The other file holds an event long past, but without the event
        // extension it must not be listed.
        write(root / data / "Work.EVN", c.bytes);
        write(root / data / "work.dat", event_record("01/01/20"));
        keys.output.clear();
        EXPECT_EQ(play(), 0) << c.what;
        EXPECT_EQ(keys.output, hint + "Checking Work.EVN\n\r") << c.what;
        EXPECT_EQ(cells(), blank_screen) << c.what << ": a window was drawn";
    }
}

TEST_F(checker_test, a_due_event_after_many_later_ones_is_found)
{
    // Past the first block the scan reads, in a file out of date order.
    std::string events;
    // 9000 records of 122 bytes are 1,098,000 bytes, and the due one comes last, so a scan that
    // stopped at the first later event would miss it.
    for (int i = 0; i < 9000; ++i)
        events += event_record("01/02/27");
    write(root / data / "late.evn", events + event_record("12/22/26"));
    std::string named;
    // The callback runs while the prompt is on the screen. Column 42 is where the name starts,
    // after the 21 characters of " care of in the file " from column 21. If no prompt appears, the
    // string stays empty and the comparison fails.
    keys.then([&] { named = text_at(42, 12, 5); }).key('n');
    EXPECT_EQ(play(), 0);
    EXPECT_EQ(named, "late.");
}

TEST_F(checker_test, the_prompt_names_the_family_in_its_window)
{
    write(root / data / "contacts.evn", event_record("12/21/26") + event_record("12/23/26"));
    // The window is checked from inside the script because it is gone once the answer has been
    // read.
    keys.then([&] {
            EXPECT_EQ(text_at(21, 8, 39), " Q u i l l m a r -- Event Checker      ");
            EXPECT_EQ(cell_attr(22, 8), 0x70);
            EXPECT_EQ(text_at(21, 9, 39), std::string(39, '\xC4'));
            EXPECT_EQ(cell_attr(21, 9), 0x7E);
            EXPECT_EQ(text_at(21, 11, 37), " You have events waiting to be taken ");
            EXPECT_EQ(cell_attr(22, 11), 0x7F);
            EXPECT_EQ(text_at(21, 12, 30), " care of in the file contacts.");
            EXPECT_EQ(cell_attr(30, 12), 0x7F);
            // The family name stands out from its sentence by attribute: 0x70, black on grey,
            // against 0x7F, bright white on grey.
            EXPECT_EQ(cell_attr(42, 12), 0x70);
            EXPECT_EQ(text_at(21, 14, 39), " In addition, there may be events that ");
            EXPECT_EQ(text_at(21, 15, 34), " need attending to in other files.");
            EXPECT_EQ(text_at(21, 17, 35), "   Should I run Quillmar now? (Y/N)");
            EXPECT_EQ(cell_attr(24, 17), 0x74);
            EXPECT_EQ(cell_char(19, 7), 0xC9) << "the double frame";
            EXPECT_EQ(cell_attr(63, 12), 0x08) << "the shadow";
            EXPECT_EQ(keys.cursor_col, 21);
            EXPECT_EQ(keys.cursor_row, 8);
        })
        .key('n');
    EXPECT_EQ(play(), 0);
    EXPECT_EQ(keys.output, hint + "Checking contacts.evn\n\r");
}

TEST_F(checker_test, n_esc_or_ten_quiet_seconds_end_with_the_screen_as_before)
{
    // The event is dated today, which already counts as due. The 199 other keys use up all but one
    // of the prompt's 200 rounds, and the last passes without a key.
    struct {
        const char* what;
        std::vector<key_event> keys;
    } cases[] = {
        {"n", {{'n', 0}}},  {"N", {{'N', 0}}},
        {"Esc", {{27, 0}}}, {"other keys, then n", {{'x', 0}, {0, scan::f1}, {13, 0}, {'n', 0}}},
        {"no key", {}},     {"199 other keys", std::vector<key_event>(199, key_event{'q', 0})},
    };
    for (const auto& c : cases) {
        write(root / data / "a.evn", event_record("12/22/26"));
        // A code of 0 marks an extended key, which is given by its scan code instead.
        for (key_event key : c.keys)
            key.code != 0 ? keys.key(key.code) : keys.ext(key.scan);
        EXPECT_EQ(play(), 0) << c.what;
        EXPECT_EQ(cells(), blank_screen) << c.what;
        EXPECT_EQ(pop_num, 0) << c.what;
        EXPECT_EQ(fs::current_path(), root) << c.what;
    }
}

TEST_F(checker_test, the_prompt_gives_up_after_two_hundred_rounds)
{
    write(root / data / "a.evn", event_record("12/22/26"));
    for (int i = 0; i < 200; ++i)
        keys.key('q');
    keys.key('y');  // one round too late
    // Uses check, not play, because here a key must be left over: each q takes a round, and the Y
    // would be the 201st key.
    EXPECT_EQ(check(), 0);
    EXPECT_TRUE(keys.keys_left()) << "the Y after the last round was read";
}

TEST_F(checker_test, two_files_with_due_events_name_only_the_first_found)
{
    write(root / data / "first.evn", event_record("12/01/26"));
    write(root / data / "second.evn", event_record("12/01/26"));
    std::string named;
    keys.then([&] { named = text_at(42, 12, 8); }).key(27);
    EXPECT_EQ(play(), 0);
    // The order in which a directory gives its files is not fixed, so either name may come first.
    // The output must hold one file alone, as the scan stops at the first with a due event, and
    // the prompt must name that same file.
    std::string first = keys.output.substr(hint.size());
    ASSERT_TRUE(first == "Checking first.evn\n\r" || first == "Checking second.evn\n\r") << first;
    EXPECT_EQ(named, first.find("first") != std::string::npos ? "first.  " : "second. ");
}

TEST_F(checker_test, two_digit_years_count_from_1994_to_2093)
{
    struct {
        dos_date today;
        const char* event;
        bool due;
    } cases[] = {
        {{1999, 12, 22}, "01/05/00", false}, {{1999, 12, 22}, "12/22/99", true},
        {{2000, 1, 5}, "12/31/99", true},    {{2026, 12, 22}, "12/31/93", false},
        {{2026, 12, 22}, "01/01/94", true},  {{2026, 12, 22}, "12/23/26", false},
    };
    for (const auto& c : cases) {
        set_fixed_date(c.today);
        // The first record falls in 2093 and is not due in any row, so the second decides. Seen
        // from December 1999, 01/05/00 is January 2000 and still to come; seen from January 2000,
        // 12/31/99 is past.
        write(root / data / "a.evn", event_record("12/31/93") + event_record(c.event));
        // The N is scripted for due events alone; play reports it as unread if no prompt came up.
        if (c.due)
            keys.key('n');
        EXPECT_EQ(play(), 0) << c.event;
    }
}

// The contact manager's stored path, c:\quillmar\quillmar.exe, leads to a stand-in that notes
// how it was started and tries to stop the checker with INT and QUIT.
TEST_F(checker_test, y_starts_the_contact_manager_and_waits_for_it)
{
    fs::path notes = root / "notes.txt";
    // The signals go to the script's parent, and the word done is written after them, so it
    // appears in the notes if the script was let run to its end.
    write(root / "quillmar/quillmar.exe",
          "#!/bin/sh\n"
          "{ echo \"args $#\"; pwd; grep SigIgn /proc/$$/status; echo \"pid $$\"; } > '" +
              notes.string() +
              "'\n"
              "kill -INT $PPID; kill -QUIT $PPID\n"
              "echo done >> '" +
              notes.string() + "'\n");
    chmod((root / "quillmar/quillmar.exe").c_str(), 0755);
    write(root / data / "contacts.evn", event_record("12/22/26"));
    struct sigaction before {};
    sigaction(SIGINT, nullptr, &before);
    keys.key('y');
    EXPECT_EQ(play(), 0);

    std::string noted = read_file(notes);
    // The contact manager gets no arguments and starts in the directory the user was in, not in
    // the data directory that was searched.
    EXPECT_NE(noted.find("args 0\n" + root.string() + "\n"), std::string::npos) << noted;
    EXPECT_NE(noted.find("done\n"), std::string::npos) << "not waited for: " << noted;
    std::size_t ignored_at = noted.find("SigIgn:");
    ASSERT_NE(ignored_at, std::string::npos);
    // Signal n is bit n - 1 of this hexadecimal mask, so INT (2) and QUIT (3) are tested as 0x6.
    // Ignored signals stay ignored across exec, so the child must have their handling restored
    // before it starts the program.
    unsigned long ignored = std::stoul(noted.substr(ignored_at + 7), nullptr, 16);
    EXPECT_EQ(ignored & ((1UL << (SIGINT - 1)) | (1UL << (SIGQUIT - 1))), 0UL)
        << "the contact manager would ignore Ctrl-C";
    pid_t child = std::stoi(noted.substr(noted.find("pid ") + 4));
    // Signal 0 sends nothing and just asks whether the process exists. A child that has ended but
    // was not waited for still exists, so -1 shows that it was collected.
    EXPECT_EQ(kill(child, 0), -1) << "the contact manager was not waited for";
    struct sigaction after {};
    sigaction(SIGINT, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler) << "INT not given back its handling";
    EXPECT_EQ(cells(), blank_screen);
}

TEST_F(checker_test, y_with_no_contact_manager_at_the_path_just_ends)
{
    write(root / data / "contacts.evn", event_record("12/22/26"));
    // SetUp copies the checker alone, so the stored path leads to no file. The capital letter is
    // accepted like the small one, and the failed start still gives status 0.
    keys.key('Y');
    EXPECT_EQ(play(), 0);
    EXPECT_EQ(fs::current_path(), root);
}
}  // namespace
