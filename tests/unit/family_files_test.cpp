// Opening a data family: one program per family by its lock, a missing data directory made, a
// family this user cannot write opened read-only, and a contact rename cut short by a crash
// settled by what the contact file holds.
#include "quillmar/store/family_files.h"

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/record_file.h"
#include "platform/fault.h"
#include "quillmar/families/family_list.h"
#include "quillmar/state.h"
#include "quillmar/store/contact_store.h"
#include "quillmar/store/event_store.h"
#include "tests/screen/contact_fixture.h"
#include "tests/screen/event_fixture.h"
#include "tests/screen/other_copy.h"
#include "tests/unit/ignored_faults.h"
#include "tests/unit/leftover_scratch.h"
#include "tests/unit/main_menu_pass.h"
#include "tests/unit/ordinary_user.h"

namespace fs = std::filesystem;
using names = std::vector<std::string>;

namespace {
// Events of companies, "company: label", all dated 01/02/26.
std::string event_bytes(const std::vector<std::pair<std::string, std::string>>& events)
{
    std::vector<e> records;
    for (const auto& [company, label] : events)
        records.push_back(make_event("01/02/26", label, company));
    return bytes_of(records);
}

// A journal of names only, as the program once wrote it: the old name, NUL, the new name, NUL.
std::string names_journal(std::string old_name, std::string new_name)
{
    std::string intent(100, '\0');
    old_name.resize(49, ' ');
    new_name.resize(49, ' ');
    intent.replace(0, 49, old_name);
    intent.replace(50, 49, new_name);
    return intent;
}

class family_files_test : public contact_family {
protected:
    void TearDown() override
    {
        record_file_before_replace = record_file_after_replace = nullptr;
        install_fault_handler(nullptr);
        contact_family::TearDown();
    }

    // The companies of the event file, in file order.
    std::vector<std::string> event_companies() const
    {
        std::string bytes = drive.read(event_path);
        std::vector<std::string> found;
        for (std::size_t at = 0; at + sizeof(e) <= bytes.size(); at += sizeof(e)) {
            std::string name = bytes.substr(at + 13, 49);
            found.push_back(name.erase(name.find_last_not_of(' ') + 1));
        }
        return found;
    }

    static constexpr const char* journal_path = "quillmar/data/contacts.jnl";
};

// A second program is a child process that opens the family and waits; while it lives, the
// family cannot be opened here, and trying leaves this program on its own family.
TEST_F(family_files_test, a_family_held_by_another_program_is_not_opened)
{
    given(std::vector<std::string>{"Able", "Bell"});
    other_copy other([](file_lock&) { return open_family("contacts").opened; });
    ASSERT_TRUE(other.holds);

    ASSERT_TRUE(open_family("work").opened);
    const std::string work_file = data_file;
    EXPECT_FALSE(open_family("contacts").opened);
    EXPECT_STREQ(family, "work") << "the program stays on its own family";
    EXPECT_EQ(data_file, work_file);
    EXPECT_TRUE(open_family("work").opened) << "opening its own family again keeps its lock";

    other.end();
    family_opening after = open_family("contacts");
    EXPECT_TRUE(after.opened) << "the lock went with the program that held it";
    EXPECT_EQ(total, 2u);
}

// The family's names are spelt from the directory read when it is opened: a contact file in
// capitals is the family's, counted and changed where it stands, and no second file in lower
// case is made beside it.
TEST_F(family_files_test, a_family_file_spelt_in_capitals_is_found_in_the_held_directory)
{
    given(std::vector<std::string>{"Able", "Bell"});
    const fs::path data = drive.path("quillmar/data");
    fs::rename(data / "contacts.dat", data / "CONTACTS.DAT");
    ASSERT_TRUE(open_family("contacts").opened);
    EXPECT_EQ(total, 2u);
    current = 1;
    EXPECT_TRUE(delete_record());
    EXPECT_FALSE(fs::exists(data / "contacts.dat"));
    EXPECT_EQ(fs::file_size(data / "CONTACTS.DAT"), sizeof(profile));
}

TEST_F(family_files_test, a_missing_data_directory_is_made_with_its_parents)
{
    fs::remove_all(drive.path("quillmar/data"));
    ASSERT_TRUE(open_family("contacts").opened);
    EXPECT_TRUE(fs::is_directory(drive.path("quillmar/data")));
    main_menu_pass();
    EXPECT_TRUE(fs::exists(drive.path(list_path))) << "the main menu's refresh can write there";
}

// Crashes between the steps of a rename: before the contact file takes the new name, and after
// it did but before the events followed. The next opening finishes or drops the rename and the
// journal goes. A new name that another contact has already proves nothing: only the renamed
// record at its new place does.
TEST_F(family_files_test, a_rename_cut_short_is_settled_when_the_family_is_next_opened)
{
    struct row {
        const char* what;
        void (**moment)();
        const char* new_name;
        journal_outcome outcome;
        names contacts, events;
    };
    const row rows[] = {
        {"a crash after the contact file was replaced",
         &record_file_after_replace,
         "Zeta",
         journal_outcome::finished,
         {"Bell", "Cole", "Zeta"},
         {"Zeta", "Zeta", "Bell"}},
        {"a crash before the contact file was replaced",
         &record_file_before_replace,
         "Zeta",
         journal_outcome::dropped,
         {"Acme", "Bell", "Cole"},
         {"Acme", "Acme", "Bell"}},
        {"a crash after the contact took a name another contact has",
         &record_file_after_replace,
         "Cole",
         journal_outcome::finished,
         {"Bell", "Cole", "Cole"},
         {"Cole", "Cole", "Bell"}},
        {"a crash before the contact took a name another contact has",
         &record_file_before_replace,
         "Cole",
         journal_outcome::dropped,
         {"Acme", "Bell", "Cole"},
         {"Acme", "Acme", "Bell"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        given(std::vector<std::string>{"Acme", "Bell", "Cole"});
        drive.write(event_path,
                    event_bytes({{"Acme", "first"}, {"Acme", "second"}, {"Bell", "x"}}));
        ASSERT_TRUE(open_family("contacts").opened);
        pid_t child = fork();
        if (child == 0) {
            *r.moment = [] { _exit(7); };
            load_record(1);
            put_text(record.company, sizeof record.company, r.new_name);
            move_record();
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7) << "the crash came";
        EXPECT_EQ(event_companies(), (names{"Acme", "Acme", "Bell"}));
        EXPECT_TRUE(fs::exists(drive.path(journal_path)));

        family_opening next = open_family("contacts");
        EXPECT_EQ(next.journal.outcome, r.outcome);
        EXPECT_EQ(next.journal.old_name, "Acme");
        EXPECT_EQ(next.journal.new_name, r.new_name);
        EXPECT_EQ(stored_companies(), r.contacts);
        EXPECT_EQ(event_companies(), r.events);
        EXPECT_FALSE(fs::exists(drive.path(journal_path)));
        EXPECT_TRUE(leftover_scratch(drive.path(data_path)).empty())
            << "what the crash left beside the contact file is gone";
        EXPECT_EQ(open_family("contacts").journal.outcome, journal_outcome::none);
    }
}

// A journal of the names alone, as the program wrote it before it kept the records, left by a
// crash under that version: still settled by the names at the next opening.
TEST_F(family_files_test, a_names_only_journal_is_still_settled)
{
    struct row {
        const char* what;
        names contacts;
        journal_outcome outcome;
        names events;
    };
    const row rows[] = {
        {"the contact had its new name",
         {"Bell", "Zeta"},
         journal_outcome::finished,
         {"Zeta", "Bell"}},
        {"the contact still had its old name",
         {"Acme", "Bell"},
         journal_outcome::dropped,
         {"Acme", "Bell"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        given(r.contacts);
        drive.write(event_path, event_bytes({{"Acme", "first"}, {"Bell", "x"}}));
        std::string old_name = "Acme", new_name = "Zeta";
        old_name.resize(49, ' ');
        new_name.resize(49, ' ');
        drive.write(journal_path, old_name + '\0' + new_name + '\0');
        family_opening opened = open_family("contacts");
        EXPECT_EQ(opened.journal.outcome, r.outcome);
        EXPECT_EQ(opened.journal.old_name, "Acme");
        EXPECT_EQ(opened.journal.new_name, "Zeta");
        EXPECT_EQ(event_companies(), r.events);
        EXPECT_FALSE(fs::exists(drive.path(journal_path)));
    }
}

// A journal whose records the contact file no longer shows where it says (the file restored from
// a backup, edited by hand): neither proof of the rename nor of its absence, so the events are
// left as they are, the journal goes and the user is told.
TEST_F(family_files_test, a_journal_the_contact_file_does_not_bear_out_leaves_the_events_alone)
{
    given(std::vector<std::string>{"Bell", "Cole"});
    drive.write(event_path, event_bytes({{"Acme", "first"}, {"Bell", "x"}}));
    contact_rename rename;
    std::memset(&rename.before, ' ', sizeof rename.before);
    put_text(rename.before.company, sizeof rename.before.company, "Acme");
    rename.after = rename.before;
    put_text(rename.after.company, sizeof rename.after.company, "Cole");
    rename.from = 1;
    rename.to = 2;
    ASSERT_TRUE(write_rename_journal(drive.path(journal_path).string(), rename));
    family_opening opened = open_family("contacts");
    EXPECT_EQ(opened.journal.outcome, journal_outcome::unproven);
    EXPECT_EQ(opened.journal.old_name, "Acme");
    EXPECT_EQ(opened.journal.new_name, "Cole");
    EXPECT_EQ(event_companies(), (names{"Acme", "Bell"}));
    EXPECT_FALSE(fs::exists(drive.path(journal_path)));
}

// What a crash leaves of a replacement cut short, for each file of the family made that way (the
// main menu's backup copies as well), goes when the family is next opened; another family's stays.
TEST_F(family_files_test, what_a_crash_left_of_any_replacement_goes_at_the_next_opening)
{
    given(std::vector<std::string>{"Able"});
    for (const char* name : {"contacts.dat", "contacts.evn", "contacts.jnl", "contacts.bkc",
                             "contacts.bke", "contacts.lst", "work.bkc"}) {
        SCOPED_TRACE(name);
        const std::string leftover = std::string("quillmar/data/") + name + ".qm-Ab12Cd";
        drive.write(leftover, std::string(1000, 'x'));
        ASSERT_TRUE(open_family("contacts").opened);
        EXPECT_EQ(fs::exists(drive.path(leftover)), std::string(name) == "work.bkc");
    }
}

// In a data directory everyone may write (sticky, 1777), another user's files of the family's
// scratch names are theirs: left where they are, and a link of such a name is no copy either.
// Another user's journal is not read as a rename: the family opens read-only, the journal stays.
TEST_F(family_files_test, another_users_journal_and_scratch_copies_are_left_alone)
{
    given(std::vector<std::string>{"Acme", "Bell"});
    drive.write(event_path, event_bytes({{"Acme", "first"}, {"Bell", "x"}}));
    const fs::path data = drive.path("quillmar/data");
    for (const fs::path& on_the_way : {data.parent_path().parent_path(), data.parent_path()})
        chmod(on_the_way.c_str(), 0755);
    chmod(data.c_str(), 01777);
    const std::string mine = "quillmar/data/contacts.lst.qm-Mine01";
    drive.write(mine, "x");
    drive.write("elsewhere", "my own file");
    fs::create_symlink(drive.path("elsewhere"), data / "contacts.dat.qm-Link01");
    const std::string intent = names_journal("Acme", "Bell");
    ordinary_run planting = as_ordinary_user([&] {
        drive.write(journal_path, intent);
        drive.write("quillmar/data/contacts.dat.qm-Their1", "theirs");
    });
    if (planting == ordinary_run::no_user || geteuid() != 0)
        GTEST_SKIP() << "needs root and nobody: one user's family, the other user's files";
    ASSERT_EQ(planting, ordinary_run::passed);
    family_opening opened = open_family("contacts");
    EXPECT_EQ(opened.journal.outcome, journal_outcome::foreign);
    EXPECT_EQ(opened.journal.owner, "nobody");
    EXPECT_TRUE(opened.read_only);
    EXPECT_EQ(event_companies(), (names{"Acme", "Bell"}));
    EXPECT_EQ(drive.read(journal_path), intent);
    EXPECT_FALSE(fs::exists(drive.path(mine))) << "this user's own copy goes";
    EXPECT_EQ(drive.read("quillmar/data/contacts.dat.qm-Their1"), "theirs");
    EXPECT_TRUE(fs::is_symlink(data / "contacts.dat.qm-Link01"));
    EXPECT_EQ(drive.read("elsewhere"), "my own file");
}

// Another user's lock file in a sticky directory everyone may write is theirs: one they made
// writable for everyone would let them hold the family's lock whenever they like, and one only
// they may write would be taken for a family this user may not change. Either is left as it is,
// and the family opens read-only with its owner named.
TEST_F(family_files_test, another_users_lock_file_is_left_alone_and_named)
{
    for (const mode_t mode : {mode_t{0666}, mode_t{0644}}) {
        SCOPED_TRACE(mode);
        reset_state();
        given(std::vector<std::string>{"Able", "Bell"});
        const fs::path data = drive.path("quillmar/data");
        for (const fs::path& on_the_way : {data.parent_path().parent_path(), data.parent_path()})
            chmod(on_the_way.c_str(), 0755);
        chmod(data.c_str(), 01777);
        const fs::path lock = data / "contacts.lck";
        fs::remove(lock);
        ordinary_run planting = as_ordinary_user([&] {
            drive.write("quillmar/data/contacts.lck", "theirs");
            chmod(lock.c_str(), mode);
        });
        if (planting == ordinary_run::no_user || geteuid() != 0)
            GTEST_SKIP() << "needs root and nobody: one user's family, the other user's lock file";
        ASSERT_EQ(planting, ordinary_run::passed);
        install_fault_handler(ignore_fault);
        family_opening opened = open_family("contacts");
        EXPECT_TRUE(opened.opened);
        EXPECT_TRUE(opened.read_only);
        EXPECT_EQ(opened.lock_owner, "nobody");
        EXPECT_NE(family_lock.state(), lock_state::held);
        faults_asked = 0;
        current = 1;
        EXPECT_FALSE(delete_record());
        EXPECT_EQ(faults_asked, 1);
        EXPECT_EQ(stored_companies(), (names{"Able", "Bell"}));
        EXPECT_EQ(drive.read("quillmar/data/contacts.lck"), "theirs");
        struct stat after {};
        ASSERT_EQ(lstat(lock.c_str(), &after), 0);
        EXPECT_EQ(after.st_uid, nobody_id);
        EXPECT_EQ(after.st_mode & 07777, mode);
        fs::remove(lock);
    }
}

// Another user's file, writable by everyone, at a name of the family's derived or scratch files in
// a sticky directory everyone may write: here this process (root) plants it, and the user of the
// family is `nobody`, who may neither remove nor rename over it. It stays theirs: not one byte of
// the family goes into it, its owner and mode stay, and a write repeated at each pass of the main
// menu asks about it once.
TEST_F(family_files_test, another_users_file_at_a_derived_name_is_never_written_into)
{
    struct writer {
        const char* planted;
        const char* by;
        std::function<void()> write;
        int asked;  // fault windows over the family's making and both writes
    };
    const std::vector<writer> writers = {
        {"contacts.lst", "the main menu's list", main_menu_pass, 1},
        {"contacts.bkc", "the main menu's backup", main_menu_pass, 1},
        {"temp.tmp", "a deletion", [] { delete_record(); }, 0},  // emptied unasked
        {"temp.tmp", "the family screens", list_data_families, 1},
        {"families", "the family screens", list_data_families, 1},
        {"families.tmp", "the family screens", list_data_families, 1},
    };
    const fs::path data = drive.path("quillmar/data");
    for (const fs::path& on_the_way : {data.parent_path().parent_path(), data.parent_path()})
        chmod(on_the_way.c_str(), 0755);
    chmod(data.c_str(), 01777);
    for (const writer& w : writers) {
        SCOPED_TRACE(std::string(w.planted) + " by " + w.by);
        for (const auto& entry : fs::directory_iterator(data))
            fs::remove_all(entry.path());
        const fs::path planted = data / w.planted;
        drive.write("quillmar/data/" + std::string(w.planted), "theirs");
        chmod(planted.c_str(), 0666);
        ordinary_run victim = as_ordinary_user([&] {
            reset_state();
            std::strcpy(family, "contacts");
            install_fault_handler(ignore_fault);
            faults_asked = 0;
            given(std::vector<std::string>{"Secret Co", "Bell", "Cole"});  // lists them too
            w.write();
            current = 1;
            w.write();
            EXPECT_EQ(faults_asked, w.asked);
        });
        if (victim == ordinary_run::no_user || geteuid() != 0)
            GTEST_SKIP() << "needs root and nobody: one user's file, the other user's family";
        EXPECT_EQ(victim, ordinary_run::passed);
        EXPECT_EQ(drive.read("quillmar/data/" + std::string(w.planted)), "theirs");
        struct stat after {};
        ASSERT_EQ(lstat(planted.c_str(), &after), 0);
        EXPECT_EQ(after.st_uid, 0u);
        EXPECT_EQ(after.st_mode & 07777, 0666u);
        for (const auto& entry : fs::directory_iterator(data))
            EXPECT_EQ(entry.path().string().find(".qm-"), std::string::npos)
                << entry.path() << ": a copy of the victim's left behind";
    }
}

// A symlink planted at the journal's name is no rename this program began: the file it points to
// is neither read as one (its bytes would be shown as names, and could rename events) nor
// changed, and the link goes without a word.
TEST_F(family_files_test, a_planted_journal_link_is_not_followed)
{
    given(std::vector<std::string>{"Acme", "Bell"});
    drive.write(event_path, event_bytes({{"Acme", "first"}, {"Bell", "x"}}));
    const std::string intent = names_journal("Acme", "Bell");
    drive.write("elsewhere", intent);
    fs::create_symlink(drive.path("elsewhere"), drive.path(journal_path));
    family_opening opened = open_family("contacts");
    EXPECT_EQ(opened.journal.outcome, journal_outcome::none);
    EXPECT_EQ(event_companies(), (names{"Acme", "Bell"}));
    EXPECT_FALSE(fs::is_symlink(drive.path(journal_path)));
    EXPECT_EQ(drive.read("elsewhere"), intent);
}

// Events that could not all be renamed (the event file not writable) keep the journal, and the
// next opening finishes the rename.
TEST_F(family_files_test, a_rename_whose_events_failed_is_finished_later)
{
    given(std::vector<std::string>{"Acme", "Bell"});
    drive.write(event_path, event_bytes({{"Acme", "first"}, {"Bell", "x"}}));
    hand_over(drive.path(""));
    fs::permissions(drive.path(event_path), fs::perms::owner_read);
    RUN_AS_ORDINARY_USER([&] {
        make_file_names();
        install_fault_handler(ignore_fault);
        load_record(1);
        put_text(record.company, sizeof record.company, "Zeta");
        EXPECT_TRUE(move_record()) << "the contact itself was renamed";
        EXPECT_GT(faults_asked, 0) << "the event file's refusal was a FILE ERROR";
        EXPECT_TRUE(fs::exists(drive.path(journal_path)));
    });
    fs::permissions(drive.path(event_path), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(stored_companies(), (names{"Bell", "Zeta"}));
    family_opening next = open_family("contacts");
    EXPECT_EQ(next.journal.outcome, journal_outcome::finished);
    EXPECT_EQ(event_companies(), (names{"Zeta", "Bell"}));
}

// A lock file made new takes the contact file's permission bits, narrowed by the umask, with the
// owner's read and write added: a family shared with a group can be locked by the group when
// the umask lets the group write, and a private family gets a private lock file.
TEST_F(family_files_test, a_new_lock_file_takes_the_mode_of_the_contact_file)
{
    struct row {
        unsigned contact_mode;  // 0: no contact file yet
        mode_t mask;
        unsigned lock_mode;
    };
    const row rows[] = {
        {0660, 002, 0660}, {0660, 022, 0640}, {0600, 022, 0600},
        {0640, 022, 0640}, {0664, 022, 0644}, {0664, 077, 0600},
        {0440, 022, 0640}, {0, 022, 0644},    {0, 077, 0600},
    };
    const fs::path lock = drive.path("quillmar/data/contacts.lck");
    for (const row& r : rows) {
        SCOPED_TRACE(::testing::Message()
                     << "contact file " << std::oct << r.contact_mode << ", umask " << r.mask);
        family_lock.release();
        fs::remove(lock);
        given(r.contact_mode != 0 ? std::vector<std::string>{"Able"} : std::vector<std::string>{});
        if (r.contact_mode != 0)
            fs::permissions(drive.path(data_path), static_cast<fs::perms>(r.contact_mode));
        const mode_t umask_before = umask(r.mask);
        EXPECT_TRUE(open_family("contacts").opened);
        umask(umask_before);
        EXPECT_EQ(static_cast<unsigned>(fs::status(lock).permissions()), r.lock_mode)
            << std::oct << "lock file " << static_cast<unsigned>(fs::status(lock).permissions());
    }
}

// A contact file the user once made read-only, and writable again later: the lock file made
// beside it meanwhile does not keep the family read-only for good.
TEST_F(family_files_test, a_family_made_writable_again_is_not_held_read_only_by_its_lock_file)
{
    given(std::vector<std::string>{"Able"});
    hand_over(drive.path(""));
    fs::permissions(drive.path(data_path), fs::perms::owner_read);
    RUN_AS_ORDINARY_USER([&] {
        EXPECT_TRUE(open_family("contacts").read_only);
        family_lock.release();
        fs::permissions(drive.path(data_path), fs::perms::owner_read | fs::perms::owner_write);
        family_opening again = open_family("contacts");
        EXPECT_FALSE(again.read_only);
        EXPECT_EQ(family_lock.state(), lock_state::held);
    });
}

// A family in a directory this user cannot write: opened all the same, read-only, without a lock
// that would keep out a user who can write; the main menu's refresh writes nothing and asks
// nothing, and a change is refused through the FILE ERROR window.
TEST_F(family_files_test, a_family_this_user_cannot_write_opens_read_only)
{
    given(std::vector<std::string>{"Able", "Bell"});
    const std::string before = contact_bytes();
    fs::remove(drive.path(list_path));
    hand_over(drive.path(""));
    fs::permissions(drive.path(data_path), fs::perms::owner_read);
    fs::permissions(drive.path("quillmar/data"), fs::perms::owner_read | fs::perms::owner_exec);
    RUN_AS_ORDINARY_USER([&] {
        install_fault_handler(ignore_fault);
        family_opening opened = open_family("contacts");
        EXPECT_TRUE(opened.opened);
        EXPECT_TRUE(opened.read_only);
        EXPECT_EQ(family_read_only, 1);
        EXPECT_EQ(total, 2u);
        main_menu_pass();
        EXPECT_FALSE(list_companies());
        EXPECT_EQ(faults_asked, 0) << "no window at each key of the main menu";
        struct change {
            const char* what;
            bool (*made)();
        };
        const change changes[] = {
            {"add",
             [] {
                 record = contact("Cole");
                 return save_record();
             }},
            {"edit",
             [] {
                 load_record(1);
                 return rewrite_record();
             }},
            {"rename",
             [] {
                 load_record(1);
                 put_text(record.company, sizeof record.company, "Zulu");
                 return move_record();
             }},
            {"delete",
             [] {
                 current = 1;
                 return delete_record();
             }},
            {"add an event",
             [] {
                 event = make_event("01/02/26", "x", "Able");
                 save_event();
                 return new_event_file == 0;
             }},
        };
        for (const change& c : changes) {
            SCOPED_TRACE(c.what);
            faults_asked = 0;
            EXPECT_FALSE(c.made());
            EXPECT_EQ(faults_asked, 1) << "one FILE ERROR window for the one change";
        }
    });
    fs::permissions(drive.path("quillmar/data"), fs::perms::owner_all);
    EXPECT_EQ(contact_bytes(), before);
    EXPECT_FALSE(fs::exists(drive.path(list_path)));
    EXPECT_FALSE(fs::exists(drive.path("quillmar/data/contacts.lck")));
}
// Something planted where the lock file belongs (a symlink, dangling or not, a directory, a pipe)
// cannot be locked, so a second copy could not be kept out: the family opens read-only, with
// nothing made or changed where a link points, instead of being changed without a lock.
TEST_F(family_files_test, a_lock_file_that_cannot_be_locked_opens_the_family_read_only)
{
    struct planted {
        const char* what;
        void (*plant)(const fs::path& lock, const fs::path& elsewhere);
    };
    const planted cases[] = {
        {"a symlink to a file elsewhere",
         [](const fs::path& lock, const fs::path& elsewhere) {
             std::FILE* f = std::fopen(elsewhere.c_str(), "wb");
             std::fputs("keep", f);
             std::fclose(f);
             fs::create_symlink(elsewhere, lock);
         }},
        {"a dangling symlink",
         [](const fs::path& lock, const fs::path& elsewhere) {
             fs::create_symlink(elsewhere, lock);
         }},
        {"a directory", [](const fs::path& lock, const fs::path&) { fs::create_directory(lock); }},
        {"a pipe",
         [](const fs::path& lock, const fs::path&) { ASSERT_EQ(mkfifo(lock.c_str(), 0644), 0); }},
    };
    for (const planted& c : cases) {
        SCOPED_TRACE(c.what);
        reset_state();
        given(std::vector<std::string>{"Able", "Bell"});
        const fs::path lock = drive.path("quillmar/data/contacts.lck");
        const fs::path elsewhere = drive.path("elsewhere");
        fs::remove_all(lock);
        fs::remove(elsewhere);
        c.plant(lock, elsewhere);
        const bool target_was_there = fs::exists(elsewhere);
        install_fault_handler(ignore_fault);
        family_opening opened = open_family("contacts");
        EXPECT_TRUE(opened.opened);
        EXPECT_TRUE(opened.read_only) << "changed without the lock that keeps out a second copy";
        EXPECT_TRUE(opened.lock_unusable);
        faults_asked = 0;
        current = 1;
        EXPECT_FALSE(delete_record());
        EXPECT_EQ(faults_asked, 1);
        EXPECT_EQ(stored_companies(), (names{"Able", "Bell"}));
        EXPECT_EQ(fs::exists(elsewhere), target_was_there);
        if (target_was_there) {
            EXPECT_EQ(drive.read("elsewhere"), "keep");
        }
        fs::remove_all(lock);
    }
}
}  // namespace
