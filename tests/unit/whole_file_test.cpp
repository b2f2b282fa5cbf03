// Whole files replaced at once: the import's new contact file with the old partial tail kept,
// what a crash before the rename leaves, and the backup copy.
#include "core/whole_file.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// Replaces files of three-byte records, or copies files whole, in a temporary directory made for
// each test, and reads the results back. The file, its scratch file and the record size travel
// together in one record_file. A successful replacement or copy must leave the scratch file there
// and empty. The crash is played in a forked child, so the parent can look at what stayed on disk.
class whole_file_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/quillmar-whole-XXXXXX";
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

}  // namespace

namespace {
TEST_F(whole_file_test, replacing_the_whole_file_keeps_a_partial_tail_and_a_crash_loses_nothing)
{
    // "AAABBBxy" is two records and two spare bytes, so one new record gives "XXXxy". "AAA" has no
    // spare bytes, so no records leave an empty file.
    const struct {
        const char* before;
        const char* records;
        const char* after;
    } rows[] = {
        {"AAABBB", "XXXYYYZZZ", "XXXYYYZZZ"},
        {"AAABBBxy", "XXX", "XXXxy"},  // the partial tail stays at the end
        {"", "XXX", "XXX"},
        {"AAA", "", ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.before);
        put(r.before);
        ASSERT_TRUE(
            replace_records(file, r.records, static_cast<uint32_t>(std::strlen(r.records) / 3)));
        EXPECT_EQ(read(file.name), r.after);
        EXPECT_EQ(fs::file_size(file.scratch), 0u);
    }
    put("AAABBB");
    pid_t child = fork();
    if (child == 0) {
        // Set in the child's memory alone. Status 7 proves that the hook ran, as a child that got
        // past it would end with 0.
        record_file_before_replace = [] { _exit(7); };
        replace_records(file, "XXX", 1);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 7);
    EXPECT_EQ(read(file.name), "AAABBB");
}

TEST_F(whole_file_test, a_whole_copy_replaces_the_target_or_empties_it_without_a_source)
{
    put("AAABBBxy");
    std::string copy = (root / "f.bkc").string();
    // Longer than the 8 bytes copied over it, so an old end left behind would show.
    std::ofstream(copy) << "old copy, longer than the file";
    ASSERT_TRUE(copy_whole_file(file.name, copy, file.scratch));
    EXPECT_EQ(read(copy), "AAABBBxy");
    // A missing source counts as an empty one: the call succeeds and the old copy is emptied.
    ASSERT_TRUE(copy_whole_file((root / "none.dat").string(), copy, file.scratch));
    EXPECT_EQ(read(copy), "");
    EXPECT_EQ(fs::file_size(file.scratch), 0u);
}
}  // namespace
