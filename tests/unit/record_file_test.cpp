// Record files: every change of the sequence through the scratch file, kept tails, and what a
// crash before the rename leaves.
#include "core/record_file.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/termination.h"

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
    EXPECT_EQ(read(file.scratch), "AAACCC") << "the survivors were on the disk";
    ASSERT_TRUE(change_records(file, {2, nullptr, 0}));
    EXPECT_EQ(read(file.name), "AAACCC");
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
}  // namespace
