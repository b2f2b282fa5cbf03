// The main menu's pass over the backup and the company list: after whatever happened to the
// contact file (a change of this program, another program's, none at all) the two files are what
// a whole pass makes of it: the backup a copy of it, the list one line per record; a pass that
// failed is made again. The list is rebuilt over itself and cut to length, and neither file is
// ever written through a link planted at its name.
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/record_file.h"
#include "platform/fault.h"
#include "platform/headless.h"
#include "platform/termination.h"
#include "quillmar/state.h"
#include "quillmar/store/contact_store.h"
#include "quillmar/store/family_files.h"
#include "tests/screen/contact_fixture.h"
#include "tests/unit/ignored_faults.h"
#include "tests/unit/leftover_scratch.h"
#include "tests/unit/main_menu_pass.h"

namespace fs = std::filesystem;
using names = std::vector<std::string>;

namespace {
class main_menu_pass_test : public contact_family {
protected:
    void SetUp() override
    {
        contact_family::SetUp();
        faults_asked = 0;
    }
    void TearDown() override
    {
        install_fault_handler(nullptr);
        contact_family::TearDown();
    }

    static constexpr const char* backup_path = "quillmar/data/contacts.bkc";

    // The list a whole rebuild makes of the contact file as it stands.
    std::string list_of_contact_file() const
    {
        std::string lines;
        for (const std::string& company : stored_companies())
            lines += list_line(company);
        return lines;
    }

    // The backup and the list are those of the contact file as it stands.
    void expect_whole_pass()
    {
        ASSERT_TRUE(fs::exists(drive.path(backup_path)));
        EXPECT_EQ(drive.read(backup_path), contact_bytes()) << "the backup";
        EXPECT_EQ(list_bytes(), list_of_contact_file()) << "the list";
    }

    // Gives a file another modification time, as a program that rewrote it within the same tick
    // of the file clock, and kept its length, could not be told apart by otherwise.
    void touch_back(const char* path)
    {
        const fs::path file = drive.path(path);
        fs::last_write_time(file, fs::last_write_time(file) - std::chrono::hours(1));
    }

    static dos_stamp stamp_of(const fs::path& file) { return dos_file_stamp(file.string()); }

    // A contact added at the end, as the add form stores it.
    void add(const char* company)
    {
        record = contact(company);
        ASSERT_TRUE(save_record());
        ++total;
    }
};

// Each row: what happens between two passes. The second pass must leave the files as a whole
// pass would, whether it copies and rebuilds or finds nothing to do.
TEST_F(main_menu_pass_test, every_pass_leaves_what_a_whole_pass_writes)
{
    struct row {
        const char* what;
        std::function<void()> between;
    };
    const row rows[] = {
        {"nothing", [this] {}},
        {"an insertion, the list rebuilt by the form",
         [this] {
             record = contact("Baker");
             ASSERT_TRUE(save_record());
             ++total;
             list_companies();
         }},
        {"an insertion, the list left to the pass",
         [this] {
             record = contact("Aaron");
             ASSERT_TRUE(save_record());
             ++total;
         }},
        {"an append at the end",
         [this] {
             record = contact("Zeta");
             ASSERT_TRUE(save_record());
             ++total;
             list_companies();
         }},
        {"an edit in place that keeps the company",
         [this] {
             load_record(2);
             current = 2;
             put_text(record.notes, "Changed notes");
             ASSERT_TRUE(rewrite_record());
             list_companies();
         }},
        {"a company changed in place (no re-placement)",
         [this] {
             load_record(2);
             current = 2;
             put_text(record.company, "Cole Two");
             ASSERT_TRUE(rewrite_record());
             list_companies();
         }},
        {"a rename",
         [this] {
             load_record(1);
             current = 1;
             put_text(record.company, "Zulu");
             ASSERT_TRUE(move_record());
             list_companies();
         }},
        {"a rename towards the front",
         [this] {
             load_record(3);
             current = 3;
             put_text(record.company, "Aardvark");
             ASSERT_TRUE(move_record());
             list_companies();
         }},
        {"a rename that keeps the place",
         [this] {
             load_record(2);
             current = 2;
             put_text(record.company, "Bz");
             ASSERT_TRUE(move_record());
             list_companies();
         }},
        {"a deletion in the middle, the list left to the pass",
         [this] {
             current = 2;
             ASSERT_TRUE(delete_record());
         }},
        {"a deletion",
         [this] {
             current = 1;
             ASSERT_TRUE(delete_record());
             list_companies();
         }},
        {"every contact deleted",
         [this] {
             for (int i = 0; i < 3; ++i) {
                 current = 1;
                 ASSERT_TRUE(delete_record());
             }
         }},
        {"another program rewrote a record, same length and another time",
         [this] {
             std::string bytes = contact_bytes();
             std::string other = bytes_of(contact("Abel"));
             bytes.replace(0, other.size(), other);
             drive.write(data_path, bytes);
             touch_back(data_path);
         }},
        {"another program put a new file in its place",
         [this] {
             const fs::path file = drive.path(data_path);
             fs::copy_file(file, file.string() + ".new");
             fs::rename(file.string() + ".new", file);
         }},
        {"the user removed the backup and the list",
         [this] {
             fs::remove(drive.path(backup_path));
             fs::remove(drive.path(list_path));
         }},
        {"another program wrote over the list, same length",
         [this] {
             drive.write(list_path, list_line("Zeta") + list_line("Able") + list_line("Bell"));
             touch_back(list_path);
         }},
        {"another program wrote over the backup", [this] { drive.write(backup_path, "old"); }},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        reset_state();
        std::strcpy(family, "contacts");
        given(names{"Able", "Bell", "Cole"});
        main_menu_pass();
        expect_whole_pass();
        r.between();
        main_menu_pass();
        expect_whole_pass();
    }
}

// Nothing changed: the pass writes nothing, so both files stay the very files the last pass made.
TEST_F(main_menu_pass_test, a_pass_with_nothing_changed_writes_nothing)
{
    given(names{"Able", "Bell"});
    main_menu_pass();
    const dos_stamp backup = stamp_of(drive.path(backup_path));
    const dos_stamp list = stamp_of(drive.path(list_path));
    main_menu_pass();
    EXPECT_EQ(stamp_of(drive.path(backup_path)), backup);
    EXPECT_EQ(stamp_of(drive.path(list_path)), list);
}

// A pass that could not write its files is made again at the next pass, once it can be: the
// backup after a full disk (a file size limit, here, that the child process lifts again), the
// list after a directory stood at its name (the FILE ERROR windows answered with ignore).
TEST_F(main_menu_pass_test, a_pass_that_failed_is_made_again)
{
    given(names{"Able", "Bell"});
    main_menu_pass();
    record = contact("Cole");
    ASSERT_TRUE(save_record());
    ++total;
    pid_t child = fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        const rlim_t unlimited = limit.rlim_cur;
        limit.rlim_cur = sizeof(profile);  // not room for the new backup
        setrlimit(RLIMIT_FSIZE, &limit);
        install_fault_handler(ignore_fault);
        main_menu_pass();
        bool failed = faults_asked > 0 && drive.read(backup_path) != contact_bytes();
        limit.rlim_cur = unlimited;
        setrlimit(RLIMIT_FSIZE, &limit);
        main_menu_pass();
        _exit(failed && drive.read(backup_path) == contact_bytes() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the backup failed, then came whole at the next pass";

    fs::remove(drive.path(list_path));
    fs::create_directory(drive.path(list_path));
    install_fault_handler(ignore_fault);
    main_menu_pass();
    EXPECT_GT(faults_asked, 0);
    EXPECT_EQ(list_stale, 1);
    fs::remove(drive.path(list_path));
    main_menu_pass();
    expect_whole_pass();
    EXPECT_EQ(list_stale, 0);
}

// The new backup is written by the pass and takes its name once the screen is drawn: until then
// the backup is the older one, whole. A rename refused then (a directory at the name, the FILE
// ERROR window answered with ignore) leaves no scratch copy and is not tried again (nor asked
// about) until the contact file changes; the pass after that change copies again.
TEST_F(main_menu_pass_test, the_new_backup_takes_its_name_when_the_screen_is_drawn)
{
    given(names{"Able", "Bell"});
    main_menu_pass();
    const std::string older = contact_bytes();
    add("Cole");
    refresh_family_files();
    EXPECT_EQ(drive.read(backup_path), older) << "the older backup, until the screen is drawn";
    EXPECT_EQ(leftover_scratch(drive.path(backup_path)), names{contact_bytes()});
    dos_screen_drawn();
    expect_whole_pass();
    EXPECT_TRUE(leftover_scratch(drive.path(backup_path)).empty());

    add("Dale");
    refresh_family_files();
    fs::remove(drive.path(backup_path));
    fs::create_directory(drive.path(backup_path));
    install_fault_handler(ignore_fault);
    dos_screen_drawn();
    EXPECT_GT(faults_asked, 0);
    EXPECT_TRUE(leftover_scratch(drive.path(backup_path)).empty());
    const int asked = faults_asked;
    main_menu_pass();
    EXPECT_EQ(faults_asked, asked) << "said once, for the contact file as it stands";
    EXPECT_TRUE(leftover_scratch(drive.path(backup_path)).empty()) << "nor copied again";
    fs::remove(drive.path(backup_path));
    add("Eddy");
    main_menu_pass();
    expect_whole_pass();
}

// A key typed while the new backup still waits for its flush and name is read first: the backup
// is then the older one, whole, and the new one takes its name when the program next waits with
// no key typed. A fault of that later work still reaches its window then.
TEST_F(main_menu_pass_test, a_key_typed_after_a_change_is_read_before_the_backup_is_placed)
{
    given(names{"Able", "Bell"});
    main_menu_pass();
    const std::string older = contact_bytes();
    add("Cole");
    refresh_family_files();
    keys.key('1').then([&] { expect_whole_pass(); }).key('2');
    EXPECT_EQ(get_key(), '1');
    EXPECT_EQ(drive.read(backup_path), older) << "the key came first";
    EXPECT_EQ(get_key(), '2');

    add("Dale");
    refresh_family_files();
    fs::remove(drive.path(backup_path));
    fs::create_directory(drive.path(backup_path));
    install_fault_handler(ignore_fault);
    keys.key('3').then([&] { EXPECT_EQ(faults_asked, 1); }).key('4');
    EXPECT_EQ(get_key(), '3');
    EXPECT_EQ(faults_asked, 0) << "nothing tried before the key";
    EXPECT_EQ(get_key(), '4');
    EXPECT_TRUE(leftover_scratch(drive.path(backup_path)).empty());
}

// Esc typed at once after a change at the main menu is served before the backup's work, and the
// program then ends: it ends with the new backup in place, not the one from before the change.
TEST_F(main_menu_pass_test, the_program_ends_with_the_backup_of_its_last_change)
{
    given(names{"Able", "Bell"});
    main_menu_pass();
    add("Cole");
    refresh_family_files();
    keys.key(27);
    EXPECT_EQ(get_key(), 27);
    EXPECT_THROW(end_program(0), program_ended);
    EXPECT_EQ(drive.read(backup_path), contact_bytes());
    EXPECT_TRUE(leftover_scratch(drive.path(backup_path)).empty());
}

// The list is written over the old one and cut to its new length: the same file throughout
// (never emptied by opening it), no old line left after the new ones.
TEST_F(main_menu_pass_test, the_list_is_rebuilt_in_place_and_cut_to_length)
{
    given(names{"Able", "Bell", "Cole"});
    const dos_stamp before = stamp_of(drive.path(list_path));
    current = 3;
    ASSERT_TRUE(delete_record());
    ASSERT_TRUE(list_companies());
    EXPECT_EQ(list_bytes(), list_line("Able") + list_line("Bell"));
    const dos_stamp after = stamp_of(drive.path(list_path));
    EXPECT_EQ(after.inode, before.inode) << "the same file, written over";
    current = 1;
    ASSERT_TRUE(delete_record());
    ASSERT_TRUE(delete_record());
    ASSERT_TRUE(list_companies());
    EXPECT_EQ(list_bytes(), "") << "no contact left: the list is cut to nothing";
}

// A rebuild that fails part way (a full disk, here a file size limit) leaves no old lines behind
// the new ones: what stays are whole new lines only, and the list counts as stale.
TEST_F(main_menu_pass_test, a_rebuild_cut_short_leaves_no_old_lines)
{
    names companies;
    for (char letter = 'A'; letter <= 'L'; ++letter)
        companies.push_back(std::string("Firm ") + letter);
    given(companies);
    const std::string whole = list_bytes();
    drive.write(list_path, std::string(12 * 52, 'x'));  // an old list, as long as the new one
    list_stale = 1;
    pid_t child = fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 300;  // five lines and a part of the sixth
        setrlimit(RLIMIT_FSIZE, &limit);
        install_fault_handler(ignore_fault);
        bool rebuilt = list_companies();
        _exit(!rebuilt && faults_asked > 0 && list_stale == 1 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the rebuild failed through the FILE ERROR window and left the list stale";
    const std::string left = list_bytes();
    EXPECT_EQ(left.find('x'), std::string::npos) << "no byte of the old list";
    EXPECT_EQ(left.size() % 52, 0u) << "whole lines only";
    EXPECT_EQ(whole.compare(0, left.size(), left), 0) << "the first lines of the new list";
}

// A link planted at the list's or the backup's name (to a file of the user's, or a second hard
// link to one) is replaced by the family's own file, and what it led to is left alone.
TEST_F(main_menu_pass_test, links_planted_at_the_list_and_the_backup_are_not_followed)
{
    struct row {
        const char* what;
        const char* path;
        bool hard;
    };
    const row rows[] = {
        {"a symlink at the list", list_path, false},
        {"a hard link at the list", list_path, true},
        {"a symlink at the backup", backup_path, false},
        {"a hard link at the backup", backup_path, true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        reset_state();
        std::strcpy(family, "contacts");
        given(names{"Able", "Bell"});
        const fs::path victim = drive.path("victim.txt");
        fs::remove(victim);
        drive.write("victim.txt", "keep me");
        fs::remove(drive.path(r.path));
        if (r.hard)
            fs::create_hard_link(victim, drive.path(r.path));
        else
            fs::create_symlink(victim, drive.path(r.path));
        record = contact("Cole");
        ASSERT_TRUE(save_record());
        ++total;
        list_companies();
        main_menu_pass();
        EXPECT_EQ(drive.read("victim.txt"), "keep me");
        EXPECT_FALSE(fs::is_symlink(drive.path(r.path)));
        EXPECT_EQ(fs::hard_link_count(drive.path(r.path)), 1u);
        expect_whole_pass();
    }
}
}  // namespace
