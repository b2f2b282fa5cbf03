/*
 * Checks DOS-style file access against a real temporary directory: path mapping, text and binary
 * modes, wildcard search, fault questions and the release of replaced files. The fixture points
 * two drive letters at that directory through the environment, so a test acts through DOS paths
 * and then inspects the host files directly. Disk faults reach a scripted handler, whose return
 * value decides between retry (1) and ignore (0) and whose record shows how often it was asked.
 * The last test drives the key read as well, because waiting for a key also lets replaced files
 * go.
 */
#include "platform/files.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "platform/console.h"
#include "platform/fault.h"
#include "platform/headless.h"

namespace fs = std::filesystem;

namespace {
// The script and its record are static because the fault handler is a plain function with no
// fixture pointer; SetUp empties both so that no answer or question carries over between tests.
class files_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the X's in place, so the pattern must be a writable array.
        char pattern[] = "/tmp/quillmar-files-XXXXXX";
        root = mkdtemp(pattern);
        setenv("QUILLMAR_DRIVE_C", root.c_str(), 1);
        // Drive D lies inside drive C's directory, so the single remove_all in TearDown clears
        // both.
        setenv("QUILLMAR_DRIVE_D", (root / "d").c_str(), 1);
        // The mixed case matters: lower-case DOS paths reach these directories only if the lookup
        // ignores case.
        fs::create_directories(root / "QuillMar" / "Data");
        fs::create_directories(root / "d");
        answers.clear();
        asked.clear();
        install_fault_handler(&files_test::answer_fault);
    }
    void TearDown() override
    {
        install_fault_handler(nullptr);
        unsetenv("QUILLMAR_DRIVE_C");
        unsetenv("QUILLMAR_DRIVE_D");
        fs::remove_all(root);
    }

    // Binary mode keeps each CR visible to the comparison; a file that can't be opened reads as an
    // empty string.
    static std::string read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // The scripted user of the fault windows: answers in order, then ignore.
    static int answer_fault(int, int ax, int, int)
    {
        asked.push_back(ax);
        if (answers.empty())
            return 0;
        int answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }

    fs::path root;
    static inline std::vector<int> answers;
    static inline std::vector<int> asked;
};
}  // namespace

TEST_F(files_test, dos_paths_find_existing_names_in_any_case_and_make_new_ones_lower_case)
{
    struct row {
        const char* dos;
        fs::path host;
    };
    // Directories that exist keep their stored case, while missing parts become lower case:
    // NEW\Work.DAT gives new/work.dat. A path with no drive letter passes through unchanged.
    const row rows[] = {
        {"c:\\quillmar\\data\\contacts.dat", root / "QuillMar/Data/contacts.dat"},
        {"C:\\QUILLMAR\\DATA\\CONTACTS.DAT", root / "QuillMar/Data/contacts.dat"},
        {"c:\\quillmar\\NEW\\Work.DAT", root / "QuillMar/new/work.dat"},
        {"d:\\x.txt", root / "d/x.txt"},
        {"c:/quillmar/data/", root / "QuillMar/Data"},
        {"/tmp/Exact/Name", "/tmp/Exact/Name"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.dos);
        EXPECT_EQ(host_path(r.dos), r.host.string());
    }
    EXPECT_FALSE(dos_file("e:\\anything.dat", "rb").is_open()) << "a drive that is not mapped";
}

TEST_F(files_test, text_mode_writes_cr_lf_and_lines_read_back_without_it)
{
    {
        // The inner block ends this object's life before the host file is read, so the comparison
        // doesn't depend on a file still open for writing.
        dos_file out("c:\\quillmar\\data\\list.lst", "w");
        ASSERT_TRUE(out.write_text("ACME\r\nBaker\n"));
    }
    EXPECT_EQ(read(root / "QuillMar/Data/list.lst"), "ACME\r\r\nBaker\r\n")
        << "a CR the program writes itself stays in front of the CR LF";
    dos_file in("c:\\quillmar\\data\\list.lst", "r");
    std::string line;
    ASSERT_TRUE(in.read_line(line));
    EXPECT_EQ(line, "ACME") << "a text file reads with every carriage return dropped";
    ASSERT_TRUE(in.read_line(line));
    EXPECT_EQ(line, "Baker");
    // The line end after Baker doesn't begin a further, empty line.
    EXPECT_FALSE(in.read_line(line));
    char block[32];
    dos_file whole("c:\\quillmar\\data\\list.lst", "r");
    // The count returned is of characters delivered, not bytes stored: the file holds 14 bytes and
    // 11 come back, its three CRs dropped.
    EXPECT_EQ(std::string(block, whole.read(block, sizeof block)), "ACME\nBaker\n")
        << "read() drops the carriage returns as read_line() does";
}

TEST_F(files_test, binary_records_are_written_in_place_and_read_back)
{
    dos_file out("c:\\quillmar\\data\\r.dat", "wb");
    ASSERT_TRUE(out.write("0123456789", 10));
    out.close();
    // This mode keeps the ten bytes already there, where "wb" would empty the file.
    dos_file update("c:\\quillmar\\data\\r.dat", "r+b");
    ASSERT_TRUE(update.seek(4));
    ASSERT_TRUE(update.write("ab", 2));
    EXPECT_EQ(update.length(), 10);
    // The write left the position at 6, so going back to 3 reads one old byte and then the two new
    // ones.
    ASSERT_TRUE(update.seek(3));
    // One zeroed byte more than is read ends the string.
    char got[4] = {};
    EXPECT_EQ(update.read(got, 3), 3u);
    EXPECT_EQ(std::string(got), "3ab");
    update.close();
    EXPECT_EQ(read(root / "QuillMar/Data/r.dat"), "0123ab6789");
}

TEST_F(files_test, wildcard_search_matches_like_dos)
{
    for (const char* name : {"contacts.dat", "WORK.DAT", "contacts.evn", "x.dat.bak", "ab.dat"})
        std::ofstream(root / "QuillMar/Data" / name) << "x";
    std::vector<std::string> found = dos_find("c:\\quillmar\\data", "*.dat");
    // Sorted so that the order of the directory listing doesn't matter; capitals come first in
    // byte order. x.dat.bak stays out because the pattern must match the whole name.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"WORK.DAT", "ab.dat", "contacts.dat"}));
    EXPECT_EQ(dos_find("c:\\quillmar\\data", "?b.*"), (std::vector<std::string>{"ab.dat"}));
}

TEST_F(files_test, a_missing_file_is_no_fault)
{
    EXPECT_FALSE(dos_file("c:\\quillmar\\data\\none.dat", "rb").is_open());
    EXPECT_FALSE(dos_file("c:\\quillmar\\data\\none.dat", "r+b").is_open());
    // Even a missing directory raises no question when the file is opened for reading, unlike the
    // creation tested next.
    EXPECT_FALSE(dos_file("c:\\nodir\\none.dat", "rb").is_open());
    EXPECT_TRUE(asked.empty());
}

TEST_F(files_test, a_vanished_directory_is_a_disk_fault_that_retry_can_get_past)
{
    answers = {1};  // retry once, after the directory has come back
    fs::path gone = root / "QuillMar/Gone";
    // This handler repairs the cause before it answers retry. It captures nothing, as a plain
    // function pointer requires, so it finds the root through the environment.
    install_fault_handler([](int, int ax, int, int) {
        asked.push_back(ax);
        fs::create_directories(fs::path(getenv("QUILLMAR_DRIVE_C")) / "QuillMar/Gone");
        return 1;
    });
    dos_file out("c:\\quillmar\\gone\\new.dat", "wb");
    EXPECT_TRUE(out.is_open());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0] & 0x8000, 0) << "a disk, not a character device";
    // The first attempt found no such directory and would map to lower-case "gone"; a file inside
    // "Gone" shows that the retry maps the path afresh.
    EXPECT_TRUE(fs::exists(gone / "new.dat"));
}

// /dev/full fails every write with ENOSPC: the full disk the old program never noticed.
TEST_F(files_test, a_full_disk_asks_and_ignore_reports_the_failure)
{
    struct row {
        std::vector<int> answers;
        std::size_t questions;
    };
    // Each retry meets the same limit and asks again, so 1, 1, 0 makes three questions before the
    // write gives up.
    const row rows[] = {{{0}, 1}, {{1, 1, 0}, 3}};
    // A file that may not grow stands for the full disk (/dev/full is a device, which no open
    // takes as a file): each write fails with EFBIG, a fault as ENOSPC is.
    struct rlimit before {};
    getrlimit(RLIMIT_FSIZE, &before);
    // By default SIGXFSZ ends the process; ignored, it lets the write return EFBIG instead.
    auto* old_handler = std::signal(SIGXFSZ, SIG_IGN);
    for (const row& r : rows) {
        answers = r.answers;
        asked.clear();
        dos_file full((root / "full.dat").string(), "wb");
        ASSERT_TRUE(full.is_open());
        struct rlimit none = before;
        // Only the soft limit drops; lowering the hard one too could not be undone without
        // privilege.
        none.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &none);
        EXPECT_FALSE(full.write("record", 6)) << "the failure reaches the caller";
        setrlimit(RLIMIT_FSIZE, &before);
        EXPECT_EQ(asked.size(), r.questions);
    }
    std::signal(SIGXFSZ, old_handler);
}

namespace {
// Descriptors of this process that lead to `file` after it was replaced ("<path> (deleted)").
int held_after_replace(const fs::path& file)
{
    int held = 0;
    // Linux appends this suffix to a descriptor's link once the name it was opened under is gone.
    const std::string gone = file.string() + " (deleted)";
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        // The error_code overload yields an empty path for a link that can't be read, which simply
        // doesn't count.
        if (fs::read_symlink(entry.path(), error).string() == gone)
            ++held;
    }
    return held;
}

// A file that a rename replaced is held open until the release (so the rename does not wait for
// its pages to be freed), which the console makes once the screen is drawn, before it waits for
// a key; a run that never waits for one does not hold every file it replaced.
TEST_F(files_test, a_replaced_file_is_let_go_at_the_release)
{
    const fs::path target = root / "QuillMar" / "Data" / "contacts.dat";
    std::ofstream(target) << "old";
    std::ofstream(target.string() + ".new") << "new";
    ASSERT_TRUE(dos_replace(target.string() + ".new", target.string()));
    EXPECT_EQ(read(target), "new");
    EXPECT_EQ(held_after_replace(target), 1) << "the old file, held";
    headless_backend keys;
    set_backend(&keys);
    keys.then([&] { EXPECT_EQ(held_after_replace(target), 0) << "let go before the key read"; })
        .key('a');
    EXPECT_EQ(get_key(), 'a');
    // The backend is a local object, so it is unset before it goes out of scope.
    set_backend(nullptr);

    // No key is awaited in this loop, so any release must come from the renames themselves.
    // Replaced files share one "(deleted)" name and are counted together.
    for (int i = 0; i < 20; ++i) {
        std::ofstream(target.string() + ".new") << "version " << i;
        ASSERT_TRUE(dos_rename(target.string() + ".new", target.string()));
    }
    EXPECT_LT(held_after_replace(target), 20) << "not every replaced file is held";
    dos_screen_drawn();
    EXPECT_EQ(held_after_replace(target), 0);
}
}  // namespace
