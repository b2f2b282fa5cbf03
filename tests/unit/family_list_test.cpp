// The families file built from a data directory: names in upper case, sorted by bytes, each once,
// whatever the number of families and the case of their files; host files that are no family
// left out. The removal of a family's files: exactly its regular files in the data directory but
// its lock file, the family in use left empty and counted again, a file that stays reported.
#include "quillmar/families/family_list.h"

#include <algorithm>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/fault.h"
#include "quillmar/families/delete_family.h"
#include "quillmar/state.h"
#include "quillmar/store/contact_store.h"
#include "tests/screen/family_fixture.h"
#include "tests/unit/ignored_faults.h"
#include "tests/unit/ordinary_user.h"

namespace fs = std::filesystem;
using names = std::vector<std::string>;

namespace {
class family_list_test : public family_test {};

// The families file as names, read back through the screens' reader.
names listed()
{
    names shown;
    for (const std::string& record : read_families(1, get_families()))
        shown.push_back(record.substr(0, record.find(' ')));
    return shown;
}

TEST_F(family_list_test, contacts_clients_and_old_make_three_records)
{
    given_files({"CONTACTS.DAT", "CONTACTS.EVN", "CLIENTS.DAT", "OLD.EVN"});
    list_data_families();
    EXPECT_EQ(families_bytes(), family_records({"CLIENTS", "CONTACTS", "OLD"}));
    EXPECT_EQ(get_families(), 3);
    EXPECT_EQ(drive.read(in_data("families.tmp")), "CLIENTS\r\nCONTACTS\r\nOLD\r\n");
}

// More than a hundred names out of order: a sort that holds back at most a hundred of them per
// pass writes a smaller name out of order and never ends.
TEST_F(family_list_test, three_hundred_families_sort_fully_and_once_each)
{
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-$~!#%&'()@^{}";
    std::mt19937 random(1994);
    std::set<std::string> expected;
    while (expected.size() < 300) {
        std::string name(1 + random() % 8, ' ');
        for (char& ch : name)
            ch = letters[random() % letters.size()];
        expected.insert(name);
    }
    names shuffled(expected.begin(), expected.end());
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    for (const std::string& name : shuffled) {
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
        given_files({lower + ".dat", name + ".EVN"});
    }
    list_data_families();
    EXPECT_EQ(listed(), names(expected.begin(), expected.end()));
    EXPECT_EQ(families_bytes().size(), 300u * family_record_size);
}

TEST_F(family_list_test, which_files_of_the_data_directory_are_families)
{
    struct row {
        const char* what;
        names files;
        names directories;
        names families;
    };
    const row rows[] = {
        {"one family in two cases is listed once",
         {"contacts.dat", "CONTACTS.DAT", "Contacts.Evn"},
         {},
         {"CONTACTS"}},
        {"an event file alone makes a family", {"work.evn"}, {}, {"WORK"}},
        {"every name character",
         {"a$b-c_d.dat", "{x}~!.evn", "#%&'().dat", "@^.dat"},
         {},
         {"#%&'()", "@^", "A$B-C_D", "{X}~!"}},
        {"names no family can have",
         {"my notes.dat", "a.b.dat", "ninechars.dat", ".dat", "semi;c.dat", "x.txt"},
         {},
         {}},
        {"a directory is no file", {"real.dat"}, {"dir.dat", "dir2.evn"}, {"REAL"}},
        {"an empty directory", {}, {}, {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        fs::remove_all(drive.path("quillmar/data"));
        fs::create_directories(drive.path("quillmar/data"));
        given_files(r.files);
        for (const std::string& dir : r.directories)
            fs::create_directories(drive.path(in_data(dir)));
        list_data_families();
        EXPECT_EQ(listed(), r.families);
        EXPECT_EQ(families_bytes(), family_records(r.families));
    }
}

TEST_F(family_list_test, links_planted_as_the_lists_are_replaced_not_written_through)
{
    drive.write("quillmar/precious.txt", "keep me");
    for (const char* name : {"families", "families.tmp", "temp.tmp"})
        fs::create_symlink(drive.path("quillmar/precious.txt"), drive.path(in_data(name)));
    given_families({"a", "b"});
    list_data_families();
    EXPECT_EQ(drive.read("quillmar/precious.txt"), "keep me");
    EXPECT_FALSE(fs::is_symlink(drive.path(in_data("families"))));
    EXPECT_EQ(families_bytes(), family_records({"A", "B"}));
}

TEST_F(family_list_test, without_a_families_file_there_are_no_families)
{
    EXPECT_EQ(get_families(), 0);
    EXPECT_TRUE(read_families(1, 5).empty());
}

// A user who may only read the data directory still sees its families, and no FILE ERROR for
// the list files, which cannot be written there; a families file left from before is neither
// shown nor emptied.
TEST_F(family_list_test, a_data_directory_this_user_may_only_read_is_listed_all_the_same)
{
    given_families({"real"});
    given_files({"Other.EVN"});
    drive.write(in_data("families"), family_records({"GHOST"}));
    hand_over(drive.path(""));
    fs::permissions(drive.path("quillmar/data"), fs::perms::owner_read | fs::perms::owner_exec);
    RUN_AS_ORDINARY_USER([&] {
        faults_asked = 0;
        install_fault_handler(ignore_fault);
        list_data_families();
        EXPECT_EQ(faults_asked, 0);
        EXPECT_EQ(listed(), (names{"OTHER", "REAL"}));
        EXPECT_EQ(read_families(2, 5), (names{family_record("REAL").substr(0, 49)}));
        EXPECT_EQ(families_bytes(), family_records({"GHOST"}));
    });
}

TEST_F(family_list_test, records_are_read_from_their_place)
{
    given_families({"A", "B", "C", "D"});
    list_data_families();
    EXPECT_EQ(read_families(2, 2),
              names({family_record("B").substr(0, 49), family_record("C").substr(0, 49)}));
    EXPECT_EQ(read_families(4, 5), names({family_record("D").substr(0, 49)}));
    EXPECT_TRUE(read_families(5, 1).empty());
}

class remove_family_test : public family_test {
protected:
    void SetUp() override
    {
        family_test::SetUp();
        std::strcpy(family, "clients");
        make_file_names();
    }
};

TEST_F(remove_family_test, only_the_regular_files_of_that_name_in_the_data_directory_go)
{
    given_files(
        {"contacts.dat", "CONTACTS.EVN", "contacts.lst", "contacts.bkc", "contacts.bke",
         "Contacts.Txt", "contacts", "Contacts.LCK", "clients.dat", "contactsx.dat", "contact.dat"},
        "data");
    fs::create_directories(drive.path(in_data("contacts.old")));
    drive.write(in_data("contacts.old/keep.dat"), "kept");
    drive.write("quillmar/contacts.dat", "outside");
    fs::create_symlink(drive.path("quillmar/contacts.dat"), drive.path(in_data("contacts.lnk")));

    remove_family_files("CONTACTS");

    EXPECT_EQ(data_entries(),
              std::set<std::string>({"clients.dat", "contactsx.dat", "contact.dat", "contacts.old",
                                     "contacts.lnk", "Contacts.LCK"}));
    EXPECT_EQ(drive.read("quillmar/contacts.dat"), "outside");
    EXPECT_EQ(drive.read(in_data("contacts.old/keep.dat")), "kept");
    EXPECT_STREQ(family, "clients") << "another family was deleted";
}

TEST_F(remove_family_test, the_family_in_use_stays_current_with_nothing_in_it)
{
    profile one{};
    std::memset(&one, ' ', sizeof one);
    drive.write(in_data("clients.dat"), std::string(2 * sizeof(profile), ' '));
    drive.write(in_data("clients.evn"), std::string(3 * sizeof(e), ' '));
    make_file_names();
    ASSERT_EQ(total, 2u);
    ASSERT_EQ(event_total, 3u);
    current = 2;
    event_current = 3;

    remove_family_files("CLIENTS");

    EXPECT_EQ(position_now(), empty_family);
    EXPECT_STREQ(family, "clients");
    EXPECT_FALSE(fs::exists(drive.path(in_data("clients.dat"))));

    // The next save makes the family's files again.
    record = one;
    save_record();
    EXPECT_EQ(fs::file_size(drive.path(in_data("clients.dat"))), sizeof(profile));
}

// The scripted user of the fault window: retry once, then ignore.
int asked = 0;
int retry_once(int, int ax, int, int)
{
    EXPECT_EQ(ax & 0x8000, 0) << "a disk fault, not the printer";
    return ++asked == 1 ? 1 : 0;
}

// An immutable file refuses to go even for root.
bool set_immutable(const fs::path& path, bool on)
{
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done;
}

TEST_F(remove_family_test, a_file_that_stays_is_reported_as_a_file_fault)
{
    given_files({"old.dat", "old.evn"});
    const fs::path stuck = drive.path(in_data("old.evn"));
    if (!set_immutable(stuck, true))
        GTEST_SKIP() << "this file system cannot make a file immutable";
    asked = 0;
    install_fault_handler(retry_once);
    remove_family_files("OLD");
    install_fault_handler(nullptr);
    set_immutable(stuck, false);

    EXPECT_EQ(asked, 2) << "asked, retried, asked again";
    EXPECT_TRUE(fs::exists(stuck));
    EXPECT_FALSE(fs::exists(drive.path(in_data("old.dat"))));
}

// A family whose lock this program could not take (it was opened read-only, or its lock file is
// not this user's to write) may be in the hands of a copy that can write: deleting it is refused
// through the FILE ERROR window, and every file stays.
TEST_F(remove_family_test, a_family_this_program_cannot_lock_is_not_deleted)
{
    const std::set<std::string> kept = {"clients.dat", "clients.evn", "old.dat", "old.evn"};
    given_files({"clients.dat", "clients.evn", "old.dat", "old.evn"}, "data");

    // The family in use, opened read-only: no lock of its own, and the writer holds it.
    family_read_only = 1;
    faults_asked = 0;
    install_fault_handler(ignore_fault);
    {
        other_copy writer("clients");
        ASSERT_TRUE(writer.holds);
        remove_family_files("CLIENTS");
    }
    install_fault_handler(nullptr);
    family_read_only = 0;
    EXPECT_EQ(faults_asked, 1);
    std::set<std::string> locked = kept;
    locked.insert("clients.lck");
    EXPECT_EQ(family_files(), locked) << "the family in use, read-only";

    // Another family whose lock file belongs to someone else, in a directory this user may
    // change: nothing tells whether its owner is working on it.
    hand_over(drive.path(""));
    drive.write(in_data("old.lck"), "");
    if (geteuid() == 0 && chown(drive.path(in_data("old.lck")).c_str(), 0, 0) != 0)
        FAIL() << "cannot give the lock file to root";
    fs::permissions(drive.path(in_data("old.lck")), fs::perms::owner_read | fs::perms::owner_write |
                                                        fs::perms::group_read |
                                                        fs::perms::others_read);
    RUN_AS_ORDINARY_USER([&] {
        faults_asked = 0;
        install_fault_handler(ignore_fault);
        remove_family_files("OLD");
        EXPECT_EQ(faults_asked, 1);
        EXPECT_TRUE(fs::exists(drive.path(in_data("old.dat"))));
        EXPECT_TRUE(fs::exists(drive.path(in_data("old.evn"))));
    });
}
}  // namespace
