// Settings slots in program files: the built programs hold their shipped values where the table
// says; writers change only their own bytes, through a copy renamed over the file, keep the
// mode bits, follow a symbolic link to its file and leave alone what they may not write.
#include "core/program_file.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "tests/unit/disk_steps.h"

namespace fs = std::filesystem;

namespace {
// Yields the bytes exactly as stored, and an empty string when the file cannot be opened, so a
// missing file and an empty one look alike here.
std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream truncates an existing file and closes at the end of the statement, so the
// bytes are there for the next call. The file keeps its inode and mode.
void write_file(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Tells a replaced file from one left alone or written in place: a copy renamed over the name
// brings a new inode. lstat looks at the name itself, not through a link, and a failed call gives
// 0 because info starts zeroed.
ino_t inode_of(const fs::path& path)
{
    struct stat info {};
    lstat(path.c_str(), &info);
    return info.st_ino;
}

// The mask 07777 drops the file type but keeps the set-user-ID bit, which the 04755 case needs.
int mode_of(const fs::path& path)
{
    struct stat info {};
    stat(path.c_str(), &info);
    return static_cast<int>(info.st_mode & 07777);
}

// A stand-in program file: the shipped block at its offset amid bytes that are no setting, so a
// write that strays shows.
template <const program_settings& program>
std::string program_file()
{
    // The settings table is a template parameter, so its size is a constant and can set the size
    // of the block built below.
    constexpr std::size_t size = program.size();
    std::string bytes;
    // The filler runs through the letters a to w and starts again every 23 bytes, up to 300 bytes
    // past the end of the block. It holds no blank and no NUL, so it cannot pass for padding or
    // for the end of a text.
    for (long at = 0; at < program.end() + 300; ++at)
        bytes += static_cast<char>('a' + at % 23);
    constexpr settings_image<size> block = make_settings_image<size>(program);
    // As many bytes go in as come out, so everything after the block stays at its offset.
    bytes.replace(static_cast<std::size_t>(program.base), size,
                  reinterpret_cast<const char*>(block.bytes), size);
    return bytes;
}

std::string quilnote_file() { return program_file<quilnote_settings>(); }
std::string quillmar_file() { return program_file<quillmar_settings>(); }

// The text must not be longer than width: the subtraction is unsigned and would wrap to a huge
// count. The 24 characters of the shipped quillmar.exe path get 90 blanks to make 114.
std::string padded(const std::string& text, std::size_t width)
{
    return text + std::string(width - text.size(), ' ');
}

// Each test starts with a directory of its own whose only entry is a fresh quilnote.exe, so any
// second name that entries() finds afterwards was made by the test or by the writer.
class program_file_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp fills in the X's in place, so the pattern has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/quillmar-program-XXXXXX";
        root = mkdtemp(pattern);
        file = root / "quilnote.exe";
        write_file(file, quilnote_file());
    }
    void TearDown() override
    {
        // Entries cannot be removed from a directory without write permission, so the owner's
        // rights come back first, even if a test stopped while they were withdrawn.
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(root);
    }

    // Bound to quilnote_settings; tests that change quillmar's slots call write_slots or
    // write_slots_together with their own table.
    slot_write write(const std::vector<slot_change>& changes, const fs::path& path)
    {
        return write_slots(path.string(), quilnote_settings, changes);
    }
    // Directory order is unspecified, so the result is only fit for comparing with a list of one
    // name.
    std::vector<fs::path> entries() const
    {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(root))
            found.push_back(entry.path().filename());
        return found;
    }

    fs::path root, file;
};

TEST(settings_slots_test, the_built_programs_hold_every_shipped_value)
{
    struct built {
        const char* path;
        const program_settings& program;
    } programs[] = {{QUILLMAR_EXE_PATH, quillmar_settings}, {QUILNOTE_EXE_PATH, quilnote_settings}};
    for (const built& b : programs) {
        slot_values values;
        ASSERT_TRUE(read_slots(b.path, b.program, values)) << b.path;
        for (const settings_slot& slot : b.program.slots) {
            std::string expected;
            // A word is expected as two bytes, low byte first, with a high byte of zero; this
            // holds for shipped numbers below 256. Other kinds are compared over their full width,
            // padding included.
            if (slot.kind == slot_kind::word)
                expected = {static_cast<char>(slot.number), '\0'};
            else
                for (int i = 0; i < slot.width; ++i)
                    expected += shipped_byte(slot, static_cast<std::size_t>(i));
            EXPECT_EQ(values[static_cast<std::size_t>(slot.id)], expected) << slot.name;
        }
    }
}

TEST(settings_slots_test, shipped_texts_as_the_programs_expect_them)
{
    slot_values values;
    ASSERT_TRUE(read_slots(QUILNOTE_EXE_PATH, quilnote_settings, values));
    EXPECT_EQ(values[qn_slot::quillmar], padded("c:\\quillmar\\quillmar.exe", 114));
    // The length 17 is given because the literal contains a NUL, at which the string would
    // otherwise end. With 82 blanks behind it the slot's text is 99 bytes: a directory, its NUL,
    // then padding.
    EXPECT_EQ(values[qn_slot::remembered_dir],
              std::string("c:\\quillmar\\data\0", 17) + std::string(82, ' '));
    ASSERT_TRUE(read_slots(QUILLMAR_EXE_PATH, quillmar_settings, values));
    EXPECT_EQ(values[qm_slot::family], "contacts");
    EXPECT_EQ(values[qm_slot::data_dir], padded("c:\\quillmar\\data\\", 57));
}

TEST_F(program_file_test, files_without_the_block_are_not_read)
{
    std::string missing_nul = quilnote_file();
    // The quillmar text takes 114 bytes, so offset + 114 is the NUL that closes it. Overwriting
    // that one byte must be enough for the whole file to be refused.
    missing_nul[static_cast<std::size_t>(quilnote_settings[qn_slot::quillmar].offset + 114)] = 'x';
    struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"too short", quilnote_file().substr(0, 20900)},
        {"a text without its NUL", missing_nul},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        write_file(file, c.bytes);
        slot_values values;
        EXPECT_FALSE(read_slots(file.string(), quilnote_settings, values)) << c.what;
        // The writer has to refuse whatever the reader refuses, and before it changes anything:
        // the bytes are compared again below.
        EXPECT_EQ(write({{qn_slot::quillmar, "x"}}, file), slot_write::unreadable) << c.what;
        EXPECT_EQ(read_file(file), c.bytes) << c.what;
    }
    EXPECT_EQ(write({{qn_slot::quillmar, "x"}}, root / "nothing.exe"), slot_write::unreadable);
}

TEST_F(program_file_test, a_write_changes_only_the_bytes_of_its_slots)
{
    // Some changes fill their slot and some are shorter. The word's change is one byte of two, and
    // the path's is 80 of 114, so the rest of those slots must keep its old bytes.
    struct {
        const char* what;
        const program_settings& program;
        slot_change change;
    } cases[] = {
        {"a word's low byte", quillmar_settings, {qm_slot::lines_per_page, "\x48"}},
        {"a family of eight letters", quillmar_settings, {qm_slot::family, "personal"}},
        {"a 57-character directory",
         quillmar_settings,
         {qm_slot::data_dir, "d:\\" + std::string(53, 'x') + "\\"}},
        {"the first 80 characters of the path",
         quilnote_settings,
         {qn_slot::quillmar, padded("d:\\apps\\crm\\quillmar.exe", 80)}},
        {"the remembered directory",
         quilnote_settings,
         {qn_slot::remembered_dir, std::string("c:\\other\0", 9) + std::string(90, ' ')}},
    };
    for (const auto& c : cases) {
        // The table's address tells which program the case is about, and the file is written anew
        // for each case so that no change carries over to the next.
        std::string before = &c.program == &quillmar_settings ? quillmar_file() : quilnote_file();
        write_file(file, before);
        ASSERT_EQ(write_slots(file.string(), c.program, std::vector{c.change}), slot_write::written)
            << c.what;
        // The expected file is built from the old bytes and the slot's offset, without read_slots,
        // and compared as a whole. A stray byte anywhere fails, inside the block or in the filler.
        std::string expected = before;
        expected.replace(static_cast<std::size_t>(c.program[c.change.id].offset),
                         c.change.bytes.size(), c.change.bytes);
        EXPECT_EQ(read_file(file), expected) << c.what;
    }
    EXPECT_EQ(entries(), std::vector<fs::path>{"quilnote.exe"}) << "a copy was left behind";
}

TEST_F(program_file_test, a_change_that_does_not_fit_its_slot_writes_nothing)
{
    ino_t before = inode_of(file);
    // The two long texts are one byte over their slots, 100 against 99 and 115 against 114, and
    // would overwrite the closing NUL. The id 7 is in no slot of this table.
    struct {
        const char* what;
        slot_change change;
    } cases[] = {
        {"over the final NUL", {qn_slot::remembered_dir, std::string(100, 'x')}},
        {"over the path's NUL", {qn_slot::quillmar, std::string(115, 'x')}},
        {"no such slot", {7, "x"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(write({c.change}, file), slot_write::failed) << c.what;
        EXPECT_EQ(read_file(file), quilnote_file()) << c.what;
        // The same inode shows that the file was not even replaced by an identical copy.
        EXPECT_EQ(inode_of(file), before) << c.what;
    }
}

TEST_F(program_file_test, another_writers_slot_written_meanwhile_is_kept)
{
    slot_values values;
    ASSERT_TRUE(read_slots(file.string(), quilnote_settings, values));
    std::string other = std::string("c:\\other\0", 9) + std::string(90, ' ');
    ASSERT_EQ(write({{qn_slot::remembered_dir, other}}, file), slot_write::written);
    // A writer that read the file before that change writes its own slot only.
    std::string path = padded("d:\\apps\\quillmar.exe", 80);
    // This change names only the path, so the directory written just before must come from the
    // file as it is now. Writing back a full set of values read earlier would undo it.
    ASSERT_EQ(write({{qn_slot::quillmar, path}}, file), slot_write::written);
    ASSERT_TRUE(read_slots(file.string(), quilnote_settings, values));
    EXPECT_EQ(values[qn_slot::remembered_dir], other);
    // Only 80 characters are compared because the change covers no more; the slot's other 34 bytes
    // were not part of it.
    EXPECT_EQ(values[qn_slot::quillmar].substr(0, 80), path);
}

TEST_F(program_file_test, the_file_is_replaced_keeping_its_mode_bits)
{
    for (int mode : {0755, 0700, 0751, 04755}) {
        chmod(file.c_str(), static_cast<mode_t>(mode));
        ino_t before = inode_of(file);
        // The mode as decimal text, 493 for 0755, merely gives each round different bytes. With
        // the same bytes the write would answer unchanged and replace nothing.
        std::string dir = std::to_string(mode);
        ASSERT_EQ(write({{qn_slot::remembered_dir, dir + '\0'}}, file), slot_write::written);
        EXPECT_EQ(mode_of(file), mode);
        EXPECT_NE(inode_of(file), before) << "written in place, not replaced";
    }
}

// A program file half written would not start again: each copy is on the disk before it takes
// the file's name, and in a save of two files both copies are before either does.
TEST_F(program_file_test, each_copy_is_flushed_before_any_rename_and_the_directory_after)
{
    const std::string published = "flushed, renamed, directory flushed";
    {
        disk_steps steps;
        ASSERT_EQ(write({{qn_slot::quillmar, "x"}}, file), slot_write::written);
        EXPECT_EQ(steps.replacement_of(file), published);
    }
    const fs::path manager = root / "quillmar.exe";
    write_file(manager, quillmar_file());
    const slot_change checker_change[] = {{qn_slot::quillmar, "y"}};
    const slot_change manager_change[] = {{qm_slot::family, "personal"}};
    const program_rewrite files[] = {{manager.string(), quillmar_settings, manager_change},
                                     {file.string(), quilnote_settings, checker_change}};
    // Made only after quillmar.exe has been set up, so the recording covers the save and not the
    // preparation.
    disk_steps steps;
    ASSERT_EQ(write_slots_together(files).result, slot_write::written);
    // Either file may be renamed first; what counts is the earlier of the two renames, before
    // which both copies must have been flushed.
    const std::size_t first = std::min(steps.rename_to(manager), steps.rename_to(file));
    for (const fs::path& target : {manager, file}) {
        SCOPED_TRACE(target.filename());
        EXPECT_EQ(steps.replacement_of(target), published);
        // Makes sure that the rename was found in the log, since the next line uses its position
        // as an index.
        ASSERT_LT(steps.rename_to(target), steps.log().size());
        EXPECT_TRUE(steps.flushed_before(steps.log()[steps.rename_to(target)].path, first))
            << "a copy still unflushed when the first copy took its name";
    }
}

TEST_F(program_file_test, the_same_bytes_leave_the_file_as_it_was)
{
    ino_t before = inode_of(file);
    // The text comes without padding, and only its own 24 bytes are compared with the slot. They
    // match the shipped path, so the answer is unchanged and no copy takes the file's place.
    EXPECT_EQ(write({{qn_slot::quillmar, "c:\\quillmar\\quillmar.exe"}}, file),
              slot_write::unchanged);
    EXPECT_EQ(inode_of(file), before);
}

TEST_F(program_file_test, a_symbolic_link_is_followed_to_its_file)
{
    fs::create_directory(root / "bin");
    // The link's target is relative to bin, so the writer must resolve it from the link's
    // directory and not from the working directory.
    fs::create_symlink("../quilnote.exe", root / "bin" / "quilnote");
    ASSERT_EQ(write({{qn_slot::quillmar, "/opt/quillmar.exe"}}, root / "bin" / "quilnote"),
              slot_write::written);
    // A rename onto the link's own name would have put a plain file here and left the real program
    // file with its old path.
    EXPECT_TRUE(fs::is_symlink(root / "bin" / "quilnote"));
    // 20433 is where the quillmar slot starts in the file, and 17 is the length of the new path.
    EXPECT_EQ(read_file(file).substr(20433, 17), "/opt/quillmar.exe");
    EXPECT_EQ(fs::directory_iterator(root / "bin")->path().filename(), "quilnote");
}

TEST_F(program_file_test, without_write_permission_nothing_is_replaced)
{
    // A rename needs write permission on the directory only, so a read-only file would be replaced
    // without complaint unless the writer checks the file as well. The two cases test each
    // permission alone.
    struct {
        const char* what;
        fs::path made_read_only;
    } cases[] = {{"the file", file}, {"its directory", root}};
    for (const auto& c : cases) {
        chmod(c.made_read_only.c_str(), 0555);
        ino_t before = inode_of(file);
        EXPECT_EQ(write({{qn_slot::quillmar, "x"}}, file), slot_write::not_permitted) << c.what;
        EXPECT_EQ(inode_of(file), before) << c.what;
        EXPECT_EQ(read_file(file), quilnote_file()) << c.what;
        // Restored within the loop, so that the second case meets a writable file in a read-only
        // directory.
        chmod(c.made_read_only.c_str(), 0755);
    }
}

// Only a plain file is a program file: whatever else stands at its name is refused as such (not
// taken for a damaged program file), never replaced, and a pipe there is not waited on.
TEST_F(program_file_test, a_device_a_pipe_or_a_directory_is_refused_and_left_as_it_is)
{
    struct {
        const char* what;
        mode_t type;
        std::function<bool(const char*)> make;
    } cases[] = {
        {"a directory", S_IFDIR, [](const char* at) { return mkdir(at, 0755) == 0; }},
        {"a character device", S_IFCHR,
         [](const char* at) { return mknod(at, S_IFCHR | 0666, makedev(1, 5)) == 0; }},
        // Last: a writer that waits for the pipe's other end shows as this test never ending.
        {"a FIFO with no writer", S_IFIFO, [](const char* at) { return mkfifo(at, 0755) == 0; }},
    };
    for (const auto& c : cases) {
        // remove_all also clears away the directory or node that the previous case left at this
        // name.
        fs::remove_all(file);
        if (!c.make(file.c_str())) {
            // A message and continue, not GTEST_SKIP, which would leave the test and lose the FIFO
            // case after it.
            std::printf("skipped: %s cannot be made here (mknod needs root)\n", c.what);
            continue;
        }
        slot_values values;
        EXPECT_FALSE(read_slots(file.string(), quilnote_settings, values)) << c.what;
        EXPECT_EQ(write({{qn_slot::quillmar, "x"}}, file), slot_write::not_a_file) << c.what;
        struct stat after {};
        // lstat checks the type of whatever stands at the name now, so a plain file put in its
        // place would show.
        EXPECT_TRUE(lstat(file.c_str(), &after) == 0 && (after.st_mode & S_IFMT) == c.type)
            << c.what;
        EXPECT_EQ(entries(), std::vector<fs::path>{"quilnote.exe"}) << c.what << ": no copy left";
    }
}

TEST_F(program_file_test, a_name_taken_by_a_planted_link_is_passed_over)
{
    // Someone who can write the directory plants a link where the first copy would go: the
    // writer must not write through it.
    fs::path victim = root / "victim";
    write_file(victim, "keep me");
    // Number 0 is the first name the writer tries for its copy. Here it is taken by a link to
    // victim, so opening it for writing would overwrite that file.
    fs::create_symlink(victim, program_copy_name(file.string(), 0));
    ASSERT_EQ(write({{qn_slot::quillmar, "x"}}, file), slot_write::written);
    EXPECT_EQ(read_file(victim), "keep me");
    EXPECT_TRUE(fs::is_symlink(program_copy_name(file.string(), 0)));
    EXPECT_EQ(read_file(file)[20433], 'x');
    // The next name must be free again once the write is done: a copy made there has been renamed
    // to the program file.
    EXPECT_FALSE(fs::exists(program_copy_name(file.string(), 1)));
}

TEST(family_name_test, letters_digits_and_the_marks_a_dos_name_takes)
{
    // Valid names have one to eight characters, and both rows of marks use all eight. The é case
    // is only five bytes long, so it is refused for its characters and not for its length.
    struct {
        const char* name;
        bool valid;
    } cases[] = {
        {"contacts", true},   {"A", true},
        {"x_-$~!#%", true},   {"&'()@^{}", true},
        {"Work2026", true},   {"", false},
        {"ninechars", false}, {"my fam", false},
        {"work.dat", false},  {"a/b", false},
        {"a\\b", false},      {"*", false},
        {"a?", false},        {"caf\xc3\xa9", false},
        {"a+b", false},       {"a,b", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_family_name(c.name), c.valid) << '"' << c.name << '"';
}
}  // namespace
