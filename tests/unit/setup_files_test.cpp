// setup's reading and saving of the settings, on copies of the built program files: only the
// slots' bytes change, both files or neither, and the files keep their mode.
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/password.h"
#include "platform/fault.h"
#include "core/program_file.h"
#include "setup/program_files.h"
#include "tests/screen/program_dir.h"
#include "tests/screen/setup_fixture.h"

namespace fs = std::filesystem;

namespace {
// Keeps the permission bits together with the set-id and sticky bits and drops the file type, so
// the result compares directly with 0755 or 0775. `info` starts zeroed: a path that cannot be
// looked up gives 0, which no test here expects.
int mode_of(const fs::path& path)
{
    struct stat info {};
    stat(path.c_str(), &info);
    return static_cast<int>(info.st_mode & 07777);
}

// The offsets at which two files of the same length differ.
std::vector<long> differences(const std::string& a, const std::string& b)
{
    std::vector<long> at;
    // Stops at the end of the shorter string, so a change of length alone yields no offset. A test
    // that relies on this must compare the sizes itself.
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i])
            at.push_back(static_cast<long>(i));
    return at;
}

// Whether process `pid` waits for a lock: the kernel lists a blocked request with "->" before
// it, then its kind, type and the process.
bool waits_for_a_lock(pid_t pid)
{
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        std::istringstream fields(line);
        std::string number, arrow, kind, advisory, type, owner;
        // A blocked request reads like "1: -> POSIX ADVISORY WRITE 4242 ...", so the sixth field
        // is the process. A held lock has no arrow, its kind lands in `arrow`, and the line is
        // passed over.
        fields >> number >> arrow >> kind >> advisory >> type >> owner;
        if (arrow == "->" && owner == std::to_string(pid))
            return true;
    }
    return false;
}

// Each test works on the files in `dir` and compares them with the contents taken in SetUp. The
// settings and the rename hook are globals outside the fixture, so a test reads the settings with
// get_prog_values() before it changes them and saves with write_values().
class setup_files_test : public setup_test {
protected:
    void SetUp() override
    {
        setup_test::SetUp();
        manager_before = dir.read("quillmar.exe");
        checker_before = dir.read("quilnote.exe");
    }
    void TearDown() override
    {
        // The hook outlives the test that set it. Left in place, it would fire in the next test's
        // save, and one that points at this fixture's `dir` would then follow a dangling pointer.
        program_file_before_rename = nullptr;
        setup_test::TearDown();
    }
    bool unchanged() const
    {
        // Compares contents only. Modes and additional names in the directory need mode_of() and
        // dir.entries() beside it.
        return dir.read("quillmar.exe") == manager_before &&
               dir.read("quilnote.exe") == checker_before;
    }
    std::vector<std::string> only_the_program_files() const
    {
        // Compared as a vector with dir.entries(), so the order counts as well as the names.
        return {"quillmar.exe", "quilnote.exe"};
    }

    // Runs `work` where no file may grow past half of quillmar.exe, as on a disk that fills up
    // while a copy is written.
    void on_a_filling_disk(const std::function<void()>& work) const
    {
        rlimit before{};
        getrlimit(RLIMIT_FSIZE, &before);
        // Going past the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
        // the write fail with EFBIG instead, the error the callers expect to see reported.
        auto* previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = before;
        // Only the soft limit is lowered. The hard limit stays as it was, so an ordinary user can
        // raise the soft one again afterwards. It holds for the whole process, so `work` should do
        // nothing but the save.
        small.rlim_cur = manager_before.size() / 2;
        setrlimit(RLIMIT_FSIZE, &small);
        work();
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, previous);
    }

    program_dir dir;
    std::string manager_before, checker_before;
};

TEST_F(setup_files_test, the_shipped_settings_are_read_from_a_built_file)
{
    reset_state();
    get_prog_values();
    const int words[] = {
        confirm,        password_on,     global_phone_override, envelope_capability,
        lines_per_page, left_margin,     right_margin,          top_margin,
        bottom_margin,  hard_page_break, eject_page_when_done,  split_records_over_pages};
    // Paired with `words` by position: the fifth entry, 66, belongs to lines_per_page. The loop
    // runs over `words`, so a setting added there needs its value at the same place here, or the
    // read goes past the end.
    const int shipped[] = {1, 0, 0, 1, 66, 5, 5, 6, 6, 1, 1, 0};
    for (std::size_t i = 0; i < std::size(words); ++i)
        EXPECT_EQ(words[i], shipped[i]) << "integer setting " << i;
    // Text settings are held blank-padded to their full width: the 12 characters of this directory
    // are followed by 45 blanks. "contacts" below fills its 8 exactly and so shows none.
    EXPECT_EQ(std::string(prog_dir), padded("c:\\quillmar\\", 57));
    EXPECT_EQ(std::string(data_dir), padded("c:\\quillmar\\data\\", 57));
    EXPECT_EQ(std::string(family), "contacts");
    EXPECT_EQ(std::string(default_area_code), "   ");
    EXPECT_EQ(std::string(user_name), std::string(50, ' '));
    EXPECT_EQ(std::string(user_state), "  ");
    // The shipped password is all blanks, and what is stored is its digest. Digest bytes may be
    // zero, so they are compared with memcmp over the whole array and not as strings.
    unsigned char blank_digest[password_digest_length];
    password_digest(std::string(password_length, ' ').c_str(), blank_digest);
    EXPECT_EQ(std::memcmp(password, blank_digest, sizeof password), 0);
}

TEST_F(setup_files_test, saving_what_was_read_changes_no_byte)
{
    get_prog_values();
    // Nothing is altered between reading and saving, so any byte that changes comes from the round
    // trip itself. A null `file` in the result means the save succeeded.
    save_failure failure = write_values();
    EXPECT_EQ(failure.file, nullptr);
    EXPECT_TRUE(unchanged());
    EXPECT_EQ(dir.entries(), only_the_program_files());
}

TEST_F(setup_files_test, each_setting_changes_only_its_own_bytes)
{
    // `change` edits the global settings after they are read, and `offset` and `bytes` give the
    // one stretch of quillmar.exe that may differ afterwards. It is a plain function pointer, so
    // the lambdas cannot capture anything.
    struct row {
        const char* name;
        void (*change)();
        long offset;
        std::string bytes;  // what stands there afterwards
    };
    // Three characters and 54 make 57, the full width of the slot. The typed form below has 58
    // with its backslash, and only the first 57 may reach the file.
    const std::string long_dir = "c:\\" + std::string(54, 'd');
    // Static so that the captureless lambda in the table can read it.
    static std::string typed_dir;
    typed_dir = long_dir + "\\";
    // Values are picked for their edges: 300 does not fit in a byte and leaves 300 - 256 = 44,
    // "clients" is one short of 8 and gains a blank, and the digest is mostly zero bytes, which
    // would cut it short if it were handled as a C string.
    const row rows[] = {
        {"lines per page 72", [] { lines_per_page = 72; }, 105978, "\x48"},
        {"an integer keeps only its low byte", [] { bottom_margin = 300; }, 105986,
         std::string(1, static_cast<char>(300 % 256))},
        {"confirm off", [] { confirm = 0; }, 94670, std::string(1, '\0')},
        {"a family blank-padded", [] { set_text(family, "clients", 8); }, 94775, "clients "},
        {"the state", [] { set_text(user_state, "NY", 2); }, 95101, "NY"},
        {"a 57-character directory without its appended backslash",
         [] { std::strcpy(data_dir, typed_dir.c_str()); }, 97019, long_dir},
        {"the digest as raw bytes", [] { std::memset(password, 0, 20), password[19] = 0xFF; },
         94784, std::string(19, '\0') + "\xFF"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // Every row starts from the original file and reads it again. Otherwise the change of the
        // row before would still be in the file and show up as a foreign difference.
        dir.write("quillmar.exe", manager_before);
        get_prog_values();
        r.change();
        ASSERT_EQ(write_values().file, nullptr);
        std::string after = dir.read("quillmar.exe");
        // Checked first because differences() ignores a changed length and substr() throws when
        // the offset lies past the end.
        ASSERT_EQ(after.size(), manager_before.size());
        EXPECT_EQ(after.substr(static_cast<std::size_t>(r.offset), r.bytes.size()), r.bytes);
        for (long at : differences(manager_before, after))
            EXPECT_TRUE(at >= r.offset && at < r.offset + static_cast<long>(r.bytes.size()))
                << "byte " << at << " changed";
        // None of the rows touches the program directory, the setting from which the checker's
        // path is built, so quilnote.exe must stay the same byte for byte.
        EXPECT_EQ(dir.read("quilnote.exe"), checker_before);
        EXPECT_EQ(mode_of(dir.path("quillmar.exe")), 0755);
    }
}

TEST_F(setup_files_test, lines_per_page_72_changes_only_byte_105978)
{
    get_prog_values();
    lines_per_page = 72;
    ASSERT_EQ(write_values().file, nullptr);
    std::string after = dir.read("quillmar.exe");
    std::string expected = manager_before;
    expected[105978] = 72;
    // Compared inside EXPECT_TRUE so that a failure prints this sentence and not two whole program
    // files.
    EXPECT_TRUE(after == expected) << "the whole file differs from the original in more bytes";
    // 72 fits in the low byte, so the byte after it must still be zero.
    EXPECT_EQ(after[105979], '\0');
    EXPECT_EQ(mode_of(dir.path("quillmar.exe")), 0755);
    EXPECT_EQ(dir.entries(), only_the_program_files());
}

TEST_F(setup_files_test, the_checker_gets_the_path_built_from_the_program_directory)
{
    // A path as long as the whole slot before: all 80 characters written are the new path and
    // its blanks, and what follows them stays as it was, whatever it is.
    std::string checker = checker_before;
    // 114 bytes are marked with 'z', of which a save may overwrite the first 80. The other 34 must
    // still be 'z', which shows that the blanks stop at 80.
    checker.replace(20433, 114, std::string(114, 'z'));
    dir.write("quilnote.exe", checker);
    // With the 12 characters of "quillmar.exe" the longest path comes to 58 + 12 = 70, so even
    // this one leaves 10 blanks in the 80 written.
    const std::string longest = "c:\\" + std::string(54, 'd') + "\\";  // 57 and the backslash
    struct row {
        std::string prog_dir;
        std::string path;
    };
    // The files are not restored between rows. The third row names the shipped directory and is
    // still a change, because the second row has saved another one by then.
    const row rows[] = {
        {"d:\\apps\\crm\\", "d:\\apps\\crm\\quillmar.exe"},
        {"c:\\two words\\", "c:\\twoquillmar.exe"},  // up to the first blank
        {"c:\\quillmar\\", "c:\\quillmar\\quillmar.exe"},
        {longest, longest + "quillmar.exe"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.prog_dir);
        get_prog_values();
        set_text(prog_dir, r.prog_dir, 57);
        ASSERT_EQ(write_values().file, nullptr);
        std::string after = dir.read("quilnote.exe");
        EXPECT_EQ(after.substr(20433, 80), padded(r.path, 80));
        EXPECT_EQ(after.substr(20433 + 80, 34), std::string(34, 'z'));
        // The byte just after the 114 was not marked and must still be the original zero.
        EXPECT_EQ(after[20433 + 114], '\0');
        for (long at : differences(checker, after))
            EXPECT_TRUE(at >= 20433 && at < 20433 + 80) << "byte " << at << " changed";
        EXPECT_EQ(mode_of(dir.path("quilnote.exe")), 0755);
    }
}

TEST_F(setup_files_test, a_file_that_cannot_be_written_leaves_both_as_they_were)
{
    // `spoil` makes one file unusable, and `file` and `error` are what the save must then report.
    struct row {
        const char* name;
        void (*spoil)(const program_dir&);
        const char* file;
        int error;
    };
    const row rows[] = {
        {"a read-only quilnote.exe",
         [](const program_dir& d) { fs::permissions(d.path("quilnote.exe"), fs::perms(0444)); },
         "quilnote.exe", EACCES},
        {"a read-only quillmar.exe",
         [](const program_dir& d) { fs::permissions(d.path("quillmar.exe"), fs::perms(0555)); },
         "quillmar.exe", EACCES},
        {"quilnote.exe removed meanwhile",
         [](const program_dir& d) { fs::remove(d.path("quilnote.exe")); }, "quilnote.exe", ENOENT},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // Also brings back the file that a row removed, so each row begins with two complete
        // files.
        dir.write("quillmar.exe", manager_before);
        dir.write("quilnote.exe", checker_before);
        get_prog_values();
        lines_per_page = 72;
        // A new program directory changes both files: the setting in quillmar.exe and the path in
        // quilnote.exe. Without it the save would have no reason to touch quilnote.exe, and
        // spoiling that file would prove nothing.
        set_text(prog_dir, "d:\\apps\\", 57);
        // Spoiled only after the settings are read, so that the failure belongs to the save and
        // not to the reading.
        r.spoil(dir);
        save_failure failure = write_values();
        ASSERT_NE(failure.file, nullptr);
        EXPECT_STREQ(failure.file, r.file);
        EXPECT_EQ(failure.error, r.error);
        // Holds for the quilnote.exe rows too, where quillmar.exe itself could have been replaced:
        // neither file may change unless both can.
        EXPECT_EQ(dir.read("quillmar.exe"), manager_before);
        if (fs::exists(dir.path("quilnote.exe"))) {
            EXPECT_EQ(dir.read("quilnote.exe"), checker_before);
        }
        // Makes the files writable again, since the next row writes its fresh contents over them.
        for (const char* name : {"quillmar.exe", "quilnote.exe"})
            if (fs::exists(dir.path(name)))
                fs::permissions(dir.path(name), fs::perms(0755));
        std::vector<std::string> left = dir.entries();
        // Looser than only_the_program_files(), because quilnote.exe is missing in the last row.
        for (const std::string& name : left)
            EXPECT_TRUE(name == "quillmar.exe" || name == "quilnote.exe") << name << " left";
    }
}

TEST_F(setup_files_test, a_copy_that_cannot_be_written_whole_leaves_both_as_they_were)
{
    get_prog_values();
    lines_per_page = 72;
    set_text(prog_dir, "d:\\apps\\", 57);
    save_failure failure{};
    on_a_filling_disk([&] { failure = write_values(); });
    ASSERT_NE(failure.file, nullptr);
    EXPECT_STREQ(failure.file, "quillmar.exe");
    // EFBIG comes from the size limit, which is half of quillmar.exe, so a full copy of that file
    // cannot fit.
    EXPECT_EQ(failure.error, EFBIG);
    EXPECT_TRUE(unchanged());
    EXPECT_EQ(dir.entries(), only_the_program_files()) << "the partial copy is removed";
}

TEST_F(setup_files_test, a_read_only_directory_leaves_both_as_they_were)
{
    get_prog_values();
    lines_per_page = 72;
    // The files keep their own write permission. What is forbidden is making, renaming or removing
    // names in the directory, which a save through copies depends on.
    fs::permissions(dir.path(""), fs::perms(0555));
    save_failure failure = write_values();
    // Given back before the first ASSERT, which would leave the test at once and with it a
    // directory whose contents cannot be deleted.
    fs::permissions(dir.path(""), fs::perms(0755));
    ASSERT_NE(failure.file, nullptr);
    EXPECT_STREQ(failure.file, "quillmar.exe");
    EXPECT_TRUE(unchanged());
    EXPECT_EQ(dir.entries(), only_the_program_files());
}

TEST_F(setup_files_test, a_failed_second_rename_puts_the_first_original_back)
{
    get_prog_values();
    lines_per_page = 72;
    set_text(prog_dir, "d:\\apps\\", 57);
    // Just before quilnote.exe would be replaced, a directory takes its name: no file can be
    // renamed over it, and quillmar.exe has been replaced already.
    static const program_dir* current = nullptr;
    // The hook is a plain function pointer without captures, so it reaches this test's directory
    // through a static pointer.
    current = &dir;
    // The argument counts the files in the order they are replaced: 0 is quillmar.exe, 1 is
    // quilnote.exe. Acting only on 1 lets the first rename succeed, so there is something to undo.
    program_file_before_rename = [](int file) {
        if (file != 1)
            return;
        fs::remove(current->path("quilnote.exe"));
        fs::create_directory(current->path("quilnote.exe"));
        fs::create_directory(current->path("quilnote.exe") / "in-the-way");
    };
    save_failure failure = write_values();
    ASSERT_NE(failure.file, nullptr);
    EXPECT_STREQ(failure.file, "quilnote.exe");
    EXPECT_EQ(dir.read("quillmar.exe"), manager_before);
    EXPECT_EQ(mode_of(dir.path("quillmar.exe")), 0755);
    // The list still matches although quilnote.exe is now a directory, as only names are compared.
    EXPECT_EQ(dir.entries(), only_the_program_files()) << "no copy is left behind";
}

// setup saves while the checker, a program of its own, remembers a new directory in the same
// quilnote.exe. The save is held just before its first rename, its copies written from the
// files as they were: the checker must wait for it, and then change the file the save left,
// so that neither change is lost.
TEST_F(setup_files_test, a_save_and_the_checker_remembering_its_directory_at_once_keep_both)
{
    const fs::path searched = dir.path("events");
    fs::create_directory(searched);
    // `held` carries a byte from the save to the test when the save has stopped, and `go` carries
    // one back to release it. Static because the captureless hook uses them.
    static int held[2], go[2];
    ASSERT_EQ(pipe(held), 0);
    ASSERT_EQ(pipe(go), 0);
    get_prog_values();
    set_text(prog_dir, "d:\\apps\\crm\\", 57);
    std::fflush(stdout);
    const pid_t save = fork();
    if (save == 0) {
        // Set after the fork, so only the child's save is held. It reports before rename 0 and
        // then blocks in read(), with its copies written and neither file replaced.
        program_file_before_rename = [](int file) {
            char byte = 0;
            if (file == 0 && write(held[1], &byte, 1) == 1)
                read(go[0], &byte, 1);
        };
        // _exit skips the destructors and exit handlers the child inherited, so the test's own
        // cleanup runs in the parent alone.
        _exit(write_values().file == nullptr ? 0 : 1);
    }
    char byte = 0;
    ASSERT_EQ(read(held[0], &byte, 1), 1) << "the save ended before its first rename";

    const pid_t checker = fork();
    if (checker == 0) {
        dup2(open("/dev/null", O_WRONLY), STDOUT_FILENO);
        const std::string exe = dir.path("quilnote.exe").string();
        execl(exe.c_str(), exe.c_str(), searched.c_str(), nullptr);
        _exit(127);
    }
    // The save goes on once the checker waits for it, or has finished without waiting.
    int checker_status = 0;
    bool waited = false;
    // The lock is looked up first, then waitpid with WNOHANG returns 0 as long as the checker
    // runs. If the checker finishes without waiting, this call also collects its status, and
    // `waited` stays false.
    while (!(waited = waits_for_a_lock(checker)) && waitpid(checker, &checker_status, WNOHANG) == 0)
        sched_yield();
    EXPECT_TRUE(waited) << "the checker wrote quilnote.exe in the middle of the save";
    ASSERT_EQ(write(go[1], &byte, 1), 1);
    int save_status = 0;
    waitpid(save, &save_status, 0);
    // Without a wait the loop above has already collected the checker, and a second waitpid would
    // find no such child.
    if (waited)
        waitpid(checker, &checker_status, 0);
    for (int fd : {held[0], held[1], go[0], go[1]})
        close(fd);
    EXPECT_TRUE(WIFEXITED(save_status) && WEXITSTATUS(save_status) == 0) << "the save failed";
    EXPECT_TRUE(WIFEXITED(checker_status) && WEXITSTATUS(checker_status) == 0);

    slot_values values;
    ASSERT_TRUE(read_slots("quilnote.exe", quilnote_settings, values));
    EXPECT_EQ(values[qn_slot::quillmar].substr(0, 80), padded("d:\\apps\\crm\\quillmar.exe", 80))
        << "setup's change";
    // The remembered directory ends in a NUL inside its slot. Only the path and that NUL are
    // compared, not what fills the rest.
    const std::string remembered = searched.string() + '\0';
    EXPECT_EQ(values[qn_slot::remembered_dir].substr(0, remembered.size()), remembered)
        << "the checker's change";
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"events", "quillmar.exe", "quilnote.exe"}));
}
}  // namespace

namespace {
std::string slot_text(const std::string& file, int offset, std::size_t width)
{
    // substr throws if the offset lies past the end, so a truncated file ends the test with an
    // error.
    return file.substr(static_cast<std::size_t>(offset), width);
}

// Two setups open at once: the other one saved after this one started. This one writes only
// what its user changed, and a setting both changed is written over only on Y.
TEST_F(setup_files_test, a_save_keeps_what_another_writer_changed_meanwhile)
{
    // Counts the questions. Each answer function adds one before it returns its Y or N, so a row
    // can tell a silent save from one that asked.
    static int asked;
    struct row {
        const char* name;
        bool this_user_changes_the_family;
        overwrite_question answer;
        std::string family_after;
        int questions;
    };
    const row rows[] = {
        {"another setting: theirs stays, unasked", false, [](const char*) { return ++asked, true; },
         "clients ", 0},
        {"the same setting, Y: ours", true, [](const char*) { return ++asked, true; }, "personal",
         1},
        {"the same setting, N: theirs", true, [](const char*) { return ++asked, false; },
         "clients ", 1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        dir.write("quillmar.exe", manager_before);
        next_case();
        get_prog_values();  // this setup starts
        const slot_change theirs[] = {{qm_slot::family, "clients "}};
        // Stands in for the other setup: it writes straight to the file after this one has read
        // its settings, so this one's copy of the family is out of date when it saves.
        ASSERT_EQ(write_slots("quillmar.exe", quillmar_settings, theirs), slot_write::written);
        // Changed in every row, so the save always has something of its own to write, even when
        // the family is left to the other writer.
        set_text(default_area_code, "212", 3);
        if (r.this_user_changes_the_family)
            set_text(family, "personal", 8);
        asked = 0;
        ASSERT_EQ(write_values(r.answer).file, nullptr);
        const std::string after = dir.read("quillmar.exe");
        EXPECT_EQ(slot_text(after, 94775, 8), r.family_after);
        EXPECT_EQ(slot_text(after, 94748, 3), "212") << "this user's own change";
        EXPECT_EQ(asked, r.questions);
        if (r.this_user_changes_the_family) {
            // After N the setting in memory must also become theirs. Otherwise the screen state
            // and the file would disagree.
            EXPECT_EQ(std::string(family), r.family_after) << "the working copy";
        }
    }
}

// Root saving a program file that belongs to someone else, and that root's group may write,
// leaves it theirs.
TEST_F(setup_files_test, a_save_keeps_the_owner_and_group_of_each_program_file)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root may give a file to another user";
    for (const char* name : {"quillmar.exe", "quilnote.exe"}) {
        // User 65534 with root's group 0: a new copy made by root would belong to root, so the
        // owner survives only if the save carries it over.
        ASSERT_EQ(chown(dir.path(name).c_str(), 65534, 0), 0);
        ASSERT_EQ(chmod(dir.path(name).c_str(), 0775), 0);
    }
    get_prog_values();
    set_text(prog_dir, "d:\\apps\\", 57);
    ASSERT_EQ(write_values().file, nullptr);
    for (const char* name : {"quillmar.exe", "quilnote.exe"}) {
        struct stat info {};
        ASSERT_EQ(stat(dir.path(name).c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, 65534u) << name;
        EXPECT_EQ(info.st_gid, 0u) << name;
        EXPECT_EQ(info.st_mode & 07777, 0775u) << name;
    }
    // Shows that quilnote.exe really was rewritten. An untouched file would keep its owner without
    // proving anything.
    EXPECT_NE(dir.read("quilnote.exe"), checker_before);
}

// A save on a disk that fills up: A in the FILE ERROR window stops the save, its copies go, and
// the program can still say what failed.
TEST_F(setup_files_test, abort_in_a_save_removes_its_copies_and_tells_what_failed)
{
    get_prog_values();
    lines_per_page = 72;
    set_text(prog_dir, "d:\\apps\\", 57);
    install_fault_handler(setup_fault_handler);
    save_failure failure{};
    // The key "a" answers the window while the size limit is still in force, because play() runs
    // inside the filling disk.
    on_a_filling_disk([&] { play("a", [&] { failure = write_values(); }); });
    // Removed before the checks, since a failing ASSERT would return and leave the handler
    // installed for later tests.
    install_fault_handler(nullptr);
    ASSERT_NE(failure.file, nullptr);
    EXPECT_TRUE(failure.aborted);
    EXPECT_STREQ(failure.file, "quillmar.exe");
    EXPECT_EQ(failure.error, EFBIG);
    EXPECT_TRUE(unchanged());
    EXPECT_EQ(dir.entries(), only_the_program_files()) << "Abort left a copy";
}

// What writers killed at different moments left: their copies and second names are removed at
// the next start, another user's files of those names and a link are not.
TEST_F(setup_files_test, a_start_removes_the_copies_a_killed_save_left)
{
    for (const char* name : {"quillmar.exe.qm-Ab12Cd", "quilnote.exe.qm-Zz99Yy",
                             "quillmar.exe.qm-kept.999999.0"})
        dir.write(name, "a copy of a killed save");
    // Begins like a record of a save but breaks off, so it must be cleared away as a leftover and
    // not settled as a save.
    dir.write("quillmar.exe.qm-journal-like", "quillmar settings save\nhalf");
    dir.write("victim", "keep me");
    // A link under a matching name: neither the link nor the file it points to may go.
    fs::create_symlink(dir.path("victim"), dir.path("quilnote.exe.qm-link"));
    dir.write("other.exe.qm-Ab12Cd", "not a program file's");
    bool told = false;
    static bool* telling = &told;
    // The callback is for a save that had to be settled, so `told` must stay false when there are
    // only stray copies.
    finish_interrupted_save([](const save_recovery&) { *telling = true; });
    EXPECT_FALSE(told) << "only leftovers, no save to settle";
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"other.exe.qm-Ab12Cd", "quillmar.exe",
                                                       "quilnote.exe", "quilnote.exe.qm-link",
                                                       "victim"}));
    EXPECT_EQ(dir.read("victim"), "keep me");
    EXPECT_TRUE(unchanged());
    // A plain return, not a skip: the checks above have already run, and only the part that needs
    // chown is left out.
    if (geteuid() != 0)
        return;
    dir.write("quillmar.exe.qm-Other1", "another user's");
    ASSERT_EQ(chown(dir.path("quillmar.exe.qm-Other1").c_str(), 65534, 65534), 0);
    // Root could delete this file, so its survival rests on whose it is and not on permissions.
    finish_interrupted_save(nullptr);
    EXPECT_TRUE(fs::exists(dir.path("quillmar.exe.qm-Other1"))) << "another user's file removed";
}
}  // namespace
