// Record files: every change of the sequence through the scratch file, kept tails, and what a
// crash before the rename leaves.
#include "core/record_file.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/fault.h"
#include "platform/files.h"
#include "platform/termination.h"
#include "tests/unit/disk_steps.h"
#include "tests/unit/ignored_faults.h"
#include "tests/unit/leftover_scratch.h"
#include "tests/unit/ordinary_user.h"

namespace fs = std::filesystem;

namespace {
class record_file_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/quillmar-records-XXXXXX";
        root = mkdtemp(pattern);
        file = {(root / "f.dat").string(), (root / "temp.tmp").string(), 3};
    }
    void TearDown() override { fs::remove_all(root); }

    void put(const std::string& bytes) const
    {
        std::ofstream(file.name, std::ios::binary) << bytes;
    }
    static std::string read(const std::string& name)
    {
        std::ifstream in(name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path root;
    record_file file;
};

TEST_F(record_file_test, changes_give_the_new_sequence_and_leave_the_scratch_empty)
{
    struct row {
        const char* before;
        record_change change;
        const char* after;
    };
    const char* n = "NEW";
    const row rows[] = {
        {"AAABBBCCC", {0, n, 1}, "NEWAAABBBCCC"},      // insert at the front
        {"AAABBBCCC", {0, n, 2}, "AAANEWBBBCCC"},      // in the middle
        {"AAABBBCCC", {0, n, 4}, "AAABBBCCCNEW"},      // at the end
        {"", {0, n, 1}, "NEW"},                        // into a missing or empty file
        {"AAABBBCCC", {1, nullptr, 0}, "BBBCCC"},      // remove the first
        {"AAABBBCCC", {3, nullptr, 0}, "AAABBB"},      // remove the last
        {"AAA", {1, nullptr, 0}, ""},                  // remove the only one
        {"AAABBBCCCDDD", {1, n, 3}, "BBBCCCNEWDDD"},   // move towards the end
        {"AAABBBCCCDDD", {4, n, 2}, "AAANEWBBBCCC"},   // move towards the start
        {"AAABBBCCCDDD", {2, n, 2}, "AAANEWCCCDDD"},   // stay in place
        {"AAABBBCCCDDD", {1, n, 4}, "BBBCCCDDDNEW"},   // first to last
        {"AAABBBCCCxy", {0, n, 1}, "NEWAAABBBCCCxy"},  // a partial tail stays at the end
        {"AAABBBCCCxy", {2, nullptr, 0}, "AAACCCxy"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.before) + " -> " + r.after);
        put(r.before);
        ASSERT_TRUE(change_records(file, r.change));
        EXPECT_EQ(read(file.name), r.after);
        EXPECT_TRUE(fs::exists(file.scratch));
        EXPECT_EQ(fs::file_size(file.scratch), 0u);
    }
}

TEST_F(record_file_test, impossible_changes_leave_the_file_as_it_was)
{
    const record_change rows[] = {
        {4, nullptr, 0},  // no record 4
        {0, "NEW", 5},    // a place past one after the end
        {0, "NEW", 0},    // places count from 1
        {1, "NEW", 4},    // after removing one, 3 is the last place
    };
    for (const record_change& change : rows) {
        put("AAABBBCCC");
        EXPECT_FALSE(change_records(file, change));
        EXPECT_EQ(read(file.name), "AAABBBCCC");
    }
}

TEST_F(record_file_test, reads_and_writes_single_records_by_number)
{
    put("AAABBBCCCxy");
    EXPECT_EQ(record_count(file), 3u);
    char got[3];
    ASSERT_TRUE(read_record(file, 3, got));
    EXPECT_EQ(std::string(got, 3), "CCC");
    EXPECT_FALSE(read_record(file, 4, got)) << "the partial tail is no record";
    ASSERT_TRUE(write_record(file, 2, "ZZZ"));
    EXPECT_EQ(read(file.name), "AAAZZZCCCxy");
}

// A record is written over one that is there or right after the last: never past the end, where
// the bytes between would read back as a record of zeros.
TEST_F(record_file_test, write_record_never_leaves_a_gap_before_its_record)
{
    struct row {
        const char* before;  // nullptr: no file
        uint32_t n;
        bool written;
        const char* after;  // nullptr: still no file
    };
    const row rows[] = {
        {"AAABBBCCC", 4, true, "AAABBBCCCNEW"},  // one past the last
        {"AAABBBCCC", 5, false, "AAABBBCCC"},    // one record's gap
        {"AAABBBCCC", 40, false, "AAABBBCCC"},
        {"AAABBBCCCxy", 5, false, "AAABBBCCCxy"},  // the partial tail is no record
        {"AAABBBCCC", 0, false, "AAABBBCCC"},      // records count from 1
        {"", 1, true, "NEW"},
        {"", 2, false, ""},
        {nullptr, 1, true, "NEW"},  // a missing file gets its first record
        {nullptr, 2, false, nullptr},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.before ? r.before : "(no file)") + " record " +
                     std::to_string(r.n));
        fs::remove(file.name);
        if (r.before)
            put(r.before);
        EXPECT_EQ(write_record(file, r.n, "NEW"), r.written);
        EXPECT_EQ(fs::exists(file.name), r.after != nullptr);
        if (r.after) {
            EXPECT_EQ(read(file.name), r.after);
        }
    }
}

// A crash after the new sequence is flushed and before the rename: the record file still holds
// every record, and the next change starts from it as if nothing had happened.
TEST_F(record_file_test, a_crash_before_the_rename_loses_nothing)
{
    put("AAABBBCCC");
    pid_t child = fork();
    if (child == 0) {
        record_file_before_replace = [] { _exit(7); };
        change_records(file, {2, nullptr, 0});
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 7) << "the crash came at the moment under test";
    EXPECT_EQ(read(file.name), "AAABBBCCC");
    EXPECT_EQ(leftover_scratch(file.name), std::vector<std::string>{"AAACCC"})
        << "the survivors were on the disk, in a file of the change's own";
    ASSERT_TRUE(change_records(file, {2, nullptr, 0}));
    EXPECT_EQ(read(file.name), "AAACCC");
}

// A crash must find the old file or the whole new one: every whole-file change flushes the new
// bytes before the rename publishes them, and the directory after it, so that the name lasts.
TEST_F(record_file_test, every_replacement_is_flushed_before_its_rename_and_its_directory_after)
{
    struct row {
        const char* what;
        bool (*change)(const record_file&);
    };
    const row rows[] = {
        {"a record taken out",
         [](const record_file& f) {
             return change_records(f, {2, nullptr, 0});
         }},
        {"a whole new file",
         [](const record_file& f) { return replace_file(f.name, "NEWNEW", 6); }},
        {"a file of the program's own",
         [](const record_file& f) { return replace_own_file(f.name, "NEWNEW", 6); }},
        {"a whole new file given piece by piece",
         [](const record_file& f) {
             return replace_file_by(
                 f.name, [](block_writer& out) { return out.put("NEW", 3) && out.put("NEW", 3); });
         }},
        {"a copy over it",
         [](const record_file& f) { return copy_over(f.name + ".from", f.name); }},
        {"a copy over it when the screen is drawn",
         [](const record_file& f) {
             bool placed = false;
             copy_over_when_drawn(f.name + ".from", f.name,
                                  [&](bool took_name, const dos_stamp&) { placed = took_name; });
             dos_screen_drawn();
             return placed;
         }},
    };
    std::ofstream(file.name + ".from", std::ios::binary) << "NEWNEW";
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        put("AAABBBCCC");
        disk_steps steps;
        ASSERT_TRUE(r.change(file));
        EXPECT_EQ(steps.replacement_of(file.name), "flushed, renamed, directory flushed");
    }
}
}  // namespace

namespace {
// A TERM that arrives while the scratch file stands ready waits for the rename: the process ends
// by the signal, with the new sequence in place.
TEST_F(record_file_test, a_term_signal_during_a_change_waits_for_the_whole_file)
{
    put("AAABBBCCC");
    pid_t child = fork();
    if (child == 0) {
        install_termination_handlers("");
        record_file_before_replace = [] { raise(SIGTERM); };
        change_records(file, {1, nullptr, 0});
        _exit(0);  // not reached: the deferred TERM ends the process first
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_EQ(read(file.name), "BBBCCC");
    EXPECT_EQ(fs::file_size(file.scratch), 0u);
}

// A record file this user may not write is neither replaced (a rename needs only the directory's
// permission) nor truncated, one that cannot be opened is never taken for an empty one, and each
// refusal reaches the fault windows.
TEST_F(record_file_test, a_file_this_user_may_not_write_is_left_as_it_was)
{
    struct row {
        const char* what;
        unsigned file_mode, dir_mode;
        bool in_place_works;  // a record written over one that is there
    };
    const row rows[] = {
        {"a file without any rights", 0000, 0755, false},
        {"a read-only file in a writable directory", 0444, 0755, false},
        {"a writable file in a read-only directory", 0644, 0555, true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        put("AAABBBCCC");
        hand_over(root);
        fs::permissions(file.name, static_cast<fs::perms>(r.file_mode));
        fs::permissions(root, static_cast<fs::perms>(r.dir_mode));
        RUN_AS_ORDINARY_USER([&] {
            install_fault_handler(ignore_fault);
            faults_asked = 0;
            EXPECT_FALSE(change_records(file, {0, "NEW", 1}));
            EXPECT_FALSE(change_records(file, {2, nullptr, 0}));
            EXPECT_EQ(faults_asked, 2) << "each refusal is a FILE ERROR";
            EXPECT_EQ(write_record(file, 2, "ZZZ"), r.in_place_works);
        });
        fs::permissions(root, fs::perms::owner_all);
        fs::permissions(file.name, fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(read(file.name), r.in_place_works ? "AAAZZZCCC" : "AAABBBCCC");
        EXPECT_TRUE(leftover_scratch(file.name).empty());
    }
}

// Emptying the scratch file is no part of the change: one that cannot be emptied leaves the change
// made and reported as made, with no FILE ERROR that would have the user make it again.
TEST_F(record_file_test, a_scratch_file_that_cannot_be_emptied_does_not_fail_the_change)
{
    struct row {
        const char* what;
        void (*plant)(const fs::path& scratch);
    };
    const row rows[] = {
        {"a directory in its place", [](const fs::path& s) { fs::create_directory(s); }},
        {"a read-only file of the user's own",
         [](const fs::path& s) {
             std::ofstream(s) << "old";
             fs::permissions(s, fs::perms::owner_read);
         }},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        fs::remove_all(file.scratch);
        put("AAABBBCCC");
        r.plant(file.scratch);
        hand_over(root);
        RUN_AS_ORDINARY_USER([&] {
            install_fault_handler(ignore_fault);
            faults_asked = 0;
            EXPECT_TRUE(change_records(file, {2, nullptr, 0})) << "the delete was made";
            EXPECT_EQ(read(file.name), "AAACCC");
            EXPECT_EQ(faults_asked, 0) << "a FILE ERROR after a delete that was made";
            EXPECT_TRUE(change_records(file, {0, "NEW", 1}));
            EXPECT_EQ(faults_asked, 0);
            install_fault_handler(nullptr);
        });
        EXPECT_EQ(read(file.name), "NEWAAACCC");
    }
}

// A full disk in the middle of a record (here a file size limit, which fails a write past it as
// a full disk does): what was written of it goes again and the file keeps its old bytes.
TEST_F(record_file_test, a_record_the_disk_has_no_room_for_is_not_left_in_part)
{
    struct row {
        const char* what;
        bool (*change)(const record_file&);
    };
    const row rows[] = {
        {"an append", [](const record_file& f) { return write_record(f, 4, "DDD"); }},
        {"an insertion at the front",
         [](const record_file& f) {
             return change_records(f, {0, "NEW", 1});
         }},
        {"a copy over it",
         [](const record_file& f) { return copy_over(f.name + ".from", f.name); }},
        {"a copy over it when the screen is drawn",
         [](const record_file& f) {
             return copy_over_when_drawn(f.name + ".from", f.name, [](bool, const dos_stamp&) {});
         }},
        {"a whole new file",
         [](const record_file& f) { return replace_file(f.name, "NEWNEWNEWNEW", 12); }},
        {"a whole new file given piece by piece, its blocks set aside first",
         [](const record_file& f) {
             return replace_file_by(
                 f.name, [](block_writer& out) { return out.put("NEWNEWNEWNEW", 12); }, "", 12);
         }},
        {"a whole new file given piece by piece",
         [](const record_file& f) {
             return replace_file_by(f.name, [](block_writer& out) {
                 return out.put("NEWNEW", 6) && out.put("NEWNEW", 6);
             });
         }},
    };
    std::ofstream(file.name + ".from", std::ios::binary) << "NEWNEWNEWNEW";
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        put("AAABBBCCC");
        pid_t child = fork();
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 10;  // room for one byte more than the file holds
            setrlimit(RLIMIT_FSIZE, &limit);
            install_fault_handler(ignore_fault);
            bool changed = r.change(file);
            _exit(!changed && faults_asked > 0 ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "the change failed and the FILE ERROR window was asked";
        EXPECT_EQ(read(file.name), "AAABBBCCC");
        EXPECT_TRUE(leftover_scratch(file.name).empty());
    }
}

// Content given in pieces comes out whole and in order however the pieces fall on the writer's
// blocks of 1 MiB (pieces across a block's end, one larger than a block); content that could not
// all be given leaves the file as it was and no new file beside it.
TEST_F(record_file_test, a_file_replaced_piece_by_piece_is_whole_or_not_replaced)
{
    struct row {
        const char* what;
        std::vector<std::size_t> pieces;
    };
    const std::size_t mib = 1 << 20;
    const row rows[] = {
        {"small pieces across the ends of blocks", std::vector<std::size_t>(700, 3001)},
        {"a piece larger than a block after a small one", {5, 3 * mib + 7, 11}},
        {"a piece that fills a block exactly", {mib, mib, 1}},
        {"nothing at all", {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        put("AAABBBCCC");
        std::string expected;
        for (std::size_t size : r.pieces)
            for (std::size_t i = 0; i < size; ++i)
                expected +=
                    static_cast<char>('a' + (expected.size() * 7 + expected.size() / 13) % 26);
        const auto fill = [&](block_writer& out) {
            std::size_t at = 0;
            for (std::size_t size : r.pieces) {
                if (!out.put(expected.data() + at, size))
                    return false;
                at += size;
            }
            return true;
        };
        ASSERT_TRUE(replace_file_by(file.name, fill));
        const std::string written = read(file.name);
        EXPECT_TRUE(written == expected) << written.size() << " bytes of " << expected.size();
    }
    put("AAABBBCCC");
    EXPECT_FALSE(replace_file_by(file.name, [](block_writer& out) {
        out.put("NEW", 3);
        return false;
    }));
    EXPECT_EQ(read(file.name), "AAABBBCCC");
    EXPECT_TRUE(leftover_scratch(file.name).empty());
}

TEST_F(record_file_test, a_replaced_file_keeps_its_mode_and_owner)
{
    put("AAABBBCCC");
    fs::permissions(file.name, fs::perms::owner_read | fs::perms::owner_write);
    const bool as_root = geteuid() == 0;
    if (as_root) {
        ASSERT_EQ(chown(file.name.c_str(), nobody_id, nobody_id), 0);
    }
    ASSERT_TRUE(change_records(file, {0, "NEW", 1}));
    ASSERT_TRUE(write_record(file, 5, "EEE"));
    struct stat info {};
    ASSERT_EQ(stat(file.name.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    if (as_root) {
        EXPECT_EQ(info.st_uid, nobody_id);
    }
    EXPECT_EQ(read(file.name), "NEWAAABBBCCCEEE");
}

// A record file that is a symlink is replaced where the link points, so the link stays a link
// and the file it names has the new records.
TEST_F(record_file_test, a_symlinked_file_is_replaced_at_its_target)
{
    fs::create_directories(root / "elsewhere");
    const fs::path target = root / "elsewhere" / "real.dat";
    std::ofstream(target, std::ios::binary) << "AAABBBCCC";
    fs::create_symlink(target, file.name);
    ASSERT_TRUE(change_records(file, {2, nullptr, 0}));
    EXPECT_TRUE(fs::is_symlink(file.name));
    EXPECT_EQ(read(target), "AAACCC");
    EXPECT_TRUE(leftover_scratch(target).empty());
    EXPECT_TRUE(leftover_scratch(file.name).empty());
}

// temp.tmp planted as a symlink (or a pipe) to another file: emptying it after a change replaces
// the entry and never writes through it.
TEST_F(record_file_test, a_planted_scratch_link_is_not_followed)
{
    const fs::path victim = root / "victim.txt";
    std::ofstream(victim) << "keep me";
    fs::create_symlink(victim, file.scratch);
    put("AAABBBCCC");
    ASSERT_TRUE(change_records(file, {1, nullptr, 0}));
    EXPECT_EQ(read(file.name), "BBBCCC");
    EXPECT_EQ(read(victim), "keep me");
    EXPECT_FALSE(fs::is_symlink(file.scratch));
    EXPECT_EQ(fs::file_size(file.scratch), 0u);

    fs::remove(file.scratch);
    ASSERT_EQ(mkfifo(file.scratch.c_str(), 0644), 0);
    ASSERT_TRUE(change_records(file, {1, nullptr, 0})) << "no wait for a reader of the pipe";
    EXPECT_TRUE(fs::is_regular_file(file.scratch));
}
}  // namespace
