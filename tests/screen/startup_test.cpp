// Start-up: file names and counts, the title window, the password check, the main menu.
#include "quillmar/startup.h"

#include <cstring>
#include <filesystem>
#include <string>

#include "core/password.h"
#include "platform/keys.h"
#include "quillmar/menu.h"
#include "quillmar/store/family_files.h"
#include "screen_fixture.h"
#include "tests/screen/contact_builder.h"
#include "tests/screen/event_fixture.h"
#include "tests/screen/other_copy.h"
#include "tests/unit/ordinary_user.h"

namespace {
class startup_test : public screen_test {
protected:
    void SetUp() override
    {
        screen_test::SetUp();
        drive.make_default_layout();
    }

    // Sets the stored password to the digest of `text` padded with blanks.
    static void store_password(const char* text)
    {
        char padded[password_length + 1];
        std::memset(padded, ' ', password_length);
        std::memcpy(padded, text, std::strlen(text));
        password_digest(padded, password);
    }

    // The title window as start-up leaves it open for the password check.
    void open_title_window() { pop_up(27, 9, 25, 8, 7, 14, 2); }
};

TEST_F(startup_test, file_names_trim_the_family_and_counts_ignore_partial_records)
{
    std::strcpy(family, "work    ");
    drive.write("quillmar/data/work.dat", std::string(3 * 431 + 100, 'x'));
    drive.write("quillmar/data/work.evn", "");
    make_file_names();
    EXPECT_STREQ(data_file, "c:\\quillmar\\data\\work.dat");
    EXPECT_STREQ(event_file, "c:\\quillmar\\data\\work.evn");
    EXPECT_STREQ(list_file, "c:\\quillmar\\data\\work.lst");
    EXPECT_STREQ(backup_contact_file, "c:\\quillmar\\data\\work.bkc");
    EXPECT_STREQ(backup_event_file, "c:\\quillmar\\data\\work.bke");
    EXPECT_STREQ(temp_file, "c:\\quillmar\\data\\temp.tmp");
    EXPECT_STREQ(help_file, "c:\\quillmar\\quillmar.hlp");
    EXPECT_EQ(total, 3u);
    EXPECT_EQ(new_data_file, 0);
    EXPECT_EQ(event_total, 0u);
    EXPECT_EQ(new_event_file, 1) << "an empty event file holds no events";
}

TEST_F(startup_test, a_missing_help_file_is_the_emergency_stop)
{
    std::filesystem::remove(drive.path("quillmar/quillmar.hlp"));
    pop_up(27, 9, 25, 8, 7, 14, 2);
    EXPECT_EQ(play(make_file_names), 0);
    EXPECT_EQ(keys.output,
              "ERROR!  Program directory is not set correctly.  Please run setup.\n\n");
    EXPECT_EQ(pop_num, 0);
    EXPECT_EQ(attr_at(40, 12), 7);
}

TEST_F(startup_test, title_window_waits_for_a_key_and_the_menu_paints_its_cells)
{
    keys.then([&] {
            EXPECT_EQ(text_at(30, 10, 20), "Q u i l l m a r (tm)");
            EXPECT_EQ(attr_at(30, 10), 0x70);
            EXPECT_EQ(text_at(32, 11, 15), "Contact Manager");
            EXPECT_EQ(text_at(35, 13, 9), "ver. 1.02");
            EXPECT_EQ(attr_at(35, 13), 0x7F);
            EXPECT_EQ(attr_at(27, 9), 119);
            EXPECT_EQ(text_at(29, 25, 22), "Press a key to proceed");
            EXPECT_EQ(cell_char(1, 1), 177);
            EXPECT_EQ(attr_at(1, 1), 0x17);
        })
        .ext(scan::f2)  // an extended key is taken whole
        .then([&] {
            EXPECT_EQ(text_at(1, 1, 27), " Q u i l l m a r -- v. 1.02");
            EXPECT_EQ(text_at(67, 1, 14), " 12/22/26 Tue ");
            EXPECT_EQ(attr_at(67, 1), 112);
            EXPECT_EQ(attr_at(30, 1), 0x75) << "the notice is magenta on light grey";
            EXPECT_EQ(text_at(36, 9, 9), "MAIN MENU");
            EXPECT_EQ(text_at(29, 12, 22), "1 - View/Edit Contacts");
            EXPECT_EQ(text_at(29, 16, 17), "5 - Other options");
            EXPECT_EQ(attr_at(29, 12), 0x7F);
            EXPECT_EQ(cell_char(25, 10), 0xC4);
            EXPECT_EQ(text_at(1, 25, 10), " Esc Exit ");
            EXPECT_EQ(text_at(73, 25, 7), "F1 Help");
            EXPECT_EQ(pop_num, 1) << "the title window is closed";
        })
        .key(27);
    EXPECT_EQ(play(quillmar_main), 0);
    EXPECT_EQ(attr_at(40, 12), 7);
    EXPECT_EQ(text_at(1, 1, 80), std::string(80, ' '));
}

TEST_F(startup_test, menu_beeps_only_for_plain_keys_and_zero_ends_like_esc)
{
    struct row {
        std::vector<int> extended;  // scan codes pressed before the plain keys
        std::string plain;
        int beeps;
    };
    const row rows[] = {
        {{scan::f2, scan::up, scan::down}, "", 0},
        {{}, "a", 1},
        {{}, "4\0335\033", 0},  // the functions of 4 and 5, each left with Esc, give no beep
        {{}, "a%", 2},
    };
    make_file_names();
    for (const row& r : rows) {
        keys = headless_backend();
        reset_windows();
        for (int code : r.extended)
            keys.ext(code);
        keys.text(r.plain).key('0');
        play(menu);
        EXPECT_TRUE(returned) << "0 ends the menu";
        EXPECT_EQ(keys.beeps, r.beeps) << r.plain;
    }
}

TEST_F(startup_test, password_check)
{
    struct row {
        const char* stored;  // the password whose digest is kept
        std::string typed;   // keys, "\x08" for Backspace, "\r" for Enter
        int exit_status;     // -1: the check passed
    };
    const std::string twenty = "abcdefghijklmnopqrst";
    const row rows[] = {
        {"", "\r", -1},  // 20 blanks: Enter at once passes
        {"secret", "secret\r", -1},
        {"secret", "Secret\rsecreX\rsecrex\r", 0},  // three wrong tries end silently
        {"secret",
         "\x08sex\x08"
         "cret\r",
         -1},  // Backspace on an empty line does nothing, and takes back a typed character
        {"secret", "nope\rsecret\r", -1},  // the second try passes
        {twenty.c_str(), twenty, -1},      // compared at the twentieth, without Enter
        {"secret", "\x1b", 0},             // Esc ends the run
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.typed);
        keys = headless_backend();
        reset_windows();
        store_password(r.stored);
        open_title_window();
        keys.text(r.typed);
        int status = play([] {
            get_password();
            throw program_ended{-1};
        });
        EXPECT_EQ(status, r.exit_status);
        EXPECT_TRUE(keys.output.empty()) << "no message on the way out";
    }
}

TEST_F(startup_test, password_screen_shows_stars_on_a_cleared_line)
{
    store_password("secret");
    open_title_window();
    keys.text("ab")
        .then([&] {
            EXPECT_EQ(text_at(28, 9, 16), "SECURITY CHECK -");
            EXPECT_EQ(cell_char(27, 10), 0xC4);
            EXPECT_EQ(attr_at(27, 10), 0x7E);
            EXPECT_EQ(text_at(30, 12, 19), "Enter password now.");
            EXPECT_EQ(text_at(30, 15, 3), "** ");
            EXPECT_EQ(attr_at(30, 15), 0x74);
            EXPECT_EQ(attr_at(32, 15), 119);
            EXPECT_EQ(help_scr, 31);
            // Not "Press a key to proceed." of the title screen: a password and Enter are asked.
            EXPECT_EQ(text_at(1, 25, 80), " Type the password, then Enter.    Esc Quit" +
                                              std::string(29, ' ') + "F1 Help ");
            EXPECT_EQ(attr_at(27, 25), 0x74) << "Enter in red";
        })
        .key(8)
        .then([&] {
            EXPECT_EQ(text_at(30, 15, 2), "* ");
            EXPECT_EQ(attr_at(31, 15), 119);
            EXPECT_EQ(keys.cursor_col, 31);
        });
    play_waiting(get_password);
}

namespace fs = std::filesystem;

// The FILE ERROR window is not open.
void expect_no_file_error()
{
    EXPECT_EQ(screen_text(20, 10, 40).find("FILE ERROR"), std::string::npos);
}

// The script of a start-up that tells the user something once, after the title: the notice
// line on row 11 with its legend until a key, then the main menu, where a key asks nothing,
// then Esc.
void notice_once_then_menu(headless_backend& keys, const std::string& line)
{
    keys.key(' ')
        .then([line] {
            EXPECT_NE(screen_text(1, 11, 80).find(line), std::string::npos)
                << screen_text(1, 11, 80);
            EXPECT_EQ(screen_text(29, 25, 23), "Press a key to continue");
        })
        .key(' ')
        .key('a')
        .then([] {
            expect_no_file_error();
            EXPECT_EQ(screen_text(36, 9, 9), "MAIN MENU");
        })
        .key(27);
}

// A second copy of Quillmar on the same family (a child process that opened it and waits): the
// program says so on the terminal once the screen is cleared, ends with a failing status and
// writes nothing; once the other copy has ended it starts as usual.
TEST_F(startup_test, a_family_another_copy_holds_is_refused_at_start_up)
{
    const std::string contacts(431, 'x');
    drive.write("quillmar/data/contacts.dat", contacts);
    other_copy other([](file_lock&) { return open_family("contacts").opened; });
    ASSERT_TRUE(other.holds);

    keys.key(' ');
    EXPECT_EQ(play(quillmar_main), 1);
    EXPECT_EQ(keys.output,
              "ERROR!  The data file CONTACTS is in use by another copy of Quillmar.\n\n");
    EXPECT_EQ(pop_num, 0);
    EXPECT_EQ(attr_at(40, 12), 7) << "the screen is cleared";
    EXPECT_EQ(drive.read("quillmar/data/contacts.dat"), contacts);
    EXPECT_FALSE(fs::exists(drive.path("quillmar/data/contacts.bkc"))) << "no main-menu pass";

    other.end();
    keys = headless_backend();
    keys.key(' ').then([] { EXPECT_EQ(screen_text(36, 9, 9), "MAIN MENU"); }).key(27);
    EXPECT_EQ(play(quillmar_main), 0);
}

// A data directory that is not there (an install by cmake --install alone) is made at start-up;
// one that cannot be made gives no window at each key of the main menu.
TEST_F(startup_test, the_main_menu_without_a_data_directory_asks_nothing)
{
    fs::remove_all(drive.path("quillmar/data"));
    keys.key(' ').key('a').ext(scan::f2).then(expect_no_file_error).key(27);
    EXPECT_EQ(play(quillmar_main), 0);
    EXPECT_TRUE(fs::is_directory(drive.path("quillmar/data")));
    EXPECT_TRUE(fs::exists(drive.path("quillmar/data/contacts.lst")));

    fs::remove_all(drive.path("quillmar/data"));
    hand_over(drive.path(""));
    fs::permissions(drive.path("quillmar"), fs::perms::owner_read | fs::perms::owner_exec);
    RUN_AS_ORDINARY_USER([&] {
        keys = headless_backend();
        keys.key(' ').key('a').ext(scan::f2).then(expect_no_file_error).key(27);
        EXPECT_EQ(play(quillmar_main), 0);
        EXPECT_FALSE(fs::exists(drive.path("quillmar/data")));
    });
    fs::permissions(drive.path("quillmar"), fs::perms::owner_all);
}

// A data directory whose name a plain file has taken cannot be made either: the main menu asks
// nothing at its keys, and the file is left as it was.
TEST_F(startup_test, the_main_menu_with_a_file_in_place_of_the_data_directory_asks_nothing)
{
    fs::remove_all(drive.path("quillmar/data"));
    drive.write("quillmar/data", "a file");
    keys.key(' ').then(expect_no_file_error).key('a').then(expect_no_file_error).key(27);
    EXPECT_EQ(play(quillmar_main), 0);
    EXPECT_EQ(drive.read("quillmar/data"), "a file");
}

// A family this user can only read: said once after the title, then the main menu runs without
// writing its backup and list and without a window at each key.
TEST_F(startup_test, a_read_only_family_is_said_once_and_left_alone)
{
    drive.write("quillmar/data/contacts.dat", std::string(431, 'x'));
    hand_over(drive.path(""));
    fs::permissions(drive.path("quillmar/data/contacts.dat"), fs::perms::owner_read);
    fs::permissions(drive.path("quillmar/data"), fs::perms::owner_read | fs::perms::owner_exec);
    RUN_AS_ORDINARY_USER([&] {
        notice_once_then_menu(keys, "The data file CONTACTS is read-only for you:");
        EXPECT_EQ(play(quillmar_main), 0);
    });
    fs::permissions(drive.path("quillmar/data"), fs::perms::owner_all);
    EXPECT_FALSE(fs::exists(drive.path("quillmar/data/contacts.bkc")));
    EXPECT_FALSE(fs::exists(drive.path("quillmar/data/contacts.lst")));
}

// A symlink planted where the lock file belongs cannot hold the lock: start-up says so once and
// the family is only looked at, and nothing is made where the link points.
TEST_F(startup_test, a_lock_file_that_cannot_be_used_is_said_once)
{
    drive.write("quillmar/data/contacts.dat", bytes_of(contact("Bell")));
    fs::create_symlink(drive.path("elsewhere"), drive.path("quillmar/data/contacts.lck"));
    notice_once_then_menu(keys, "The lock file of the data file CONTACTS cannot be used:");
    EXPECT_EQ(play(quillmar_main), 0);
    EXPECT_FALSE(fs::exists(drive.path("elsewhere")));
    EXPECT_FALSE(fs::exists(drive.path("quillmar/data/contacts.bkc")));
}

// The program died after the contact Acme took the name Zeta and before its events followed: the
// next start finishes the rename and says so.
TEST_F(startup_test, a_rename_cut_short_is_finished_at_the_next_start)
{
    drive.write("quillmar/data/contacts.dat",
                bytes_of(contact("Bell")) + bytes_of(contact("Zeta")));
    const std::vector<e> events = {make_event("01/02/26", "call", "Acme"),
                                   make_event("01/03/26", "visit", "Bell")};
    drive.write("quillmar/data/contacts.evn", bytes_of(events));
    profile old_name = contact("Acme"), new_name = contact("Zeta");
    drive.write("quillmar/data/contacts.jnl",
                std::string(old_name.company, 50) + std::string(new_name.company, 50));
    keys.key(' ')
        .then([] {
            const std::string rows = screen_text(1, 10, 80) + screen_text(1, 11, 80) +
                                     screen_text(1, 12, 80) + screen_text(1, 13, 80);
            EXPECT_NE(rows.find("A rename cut short last time has been finished:"),
                      std::string::npos)
                << rows;
            EXPECT_NE(rows.find("From: Acme"), std::string::npos);
            EXPECT_NE(rows.find("  To: Zeta"), std::string::npos);
        })
        .key(' ')
        .then([] { EXPECT_EQ(screen_text(36, 9, 9), "MAIN MENU"); })
        .key(27);
    EXPECT_EQ(play(quillmar_main), 0);
    const std::vector<e> renamed = {make_event("01/02/26", "call", "Zeta"), events[1]};
    EXPECT_EQ(drive.read("quillmar/data/contacts.evn"), bytes_of(renamed));
    EXPECT_FALSE(fs::exists(drive.path("quillmar/data/contacts.jnl")));
}
}  // namespace

namespace {
// The window a backup that cannot take its name raises at the main menu, answered: the terminal
// shows the menu again before the next key is read, and the window does not come back at the
// menu's next keys while the contact file stays as it was (Esc, which the window ignores, then
// leaves the program as at any menu).
TEST_F(startup_test, a_backup_that_cannot_take_its_name_is_said_once_and_the_menu_redrawn)
{
    struct row {
        const char* answers;
        int windows;  // how often the window is shown
    } rows[] = {{"i", 1}, {"ri", 2}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.answers);
        reset_state();
        get_today();
        drive.write("quillmar/data/contacts.dat", bytes_of(contact("Bell")));
        fs::create_directory(drive.path("quillmar/data/contacts.bkc"));
        keys = headless_backend();
        int windows = 0;
        keys.key(' ');
        for (const char* answer = r.answers; *answer != '\0'; ++answer)
            keys.then([&] {
                    ++windows;
                    EXPECT_NE(screen_text(20, 10, 40).find("FILE ERROR"), std::string::npos);
                    EXPECT_EQ(keys.shown, all_cells()) << "the window on the terminal";
                })
                .key(*answer);
        const auto menu_on_the_terminal = [&] {
            expect_no_file_error();
            EXPECT_EQ(screen_text(36, 9, 9), "MAIN MENU");
            EXPECT_EQ(keys.shown, all_cells()) << "the terminal shows what the program drew";
        };
        keys.then(menu_on_the_terminal)
            .key('x')
            .then(menu_on_the_terminal)
            .ext(scan::f2)
            .then(menu_on_the_terminal)
            .key(27);
        EXPECT_EQ(play(quillmar_main), 0);
        EXPECT_EQ(windows, r.windows);
        EXPECT_TRUE(fs::is_directory(drive.path("quillmar/data/contacts.bkc")));
        fs::remove(drive.path("quillmar/data/contacts.bkc"));
    }
}
}  // namespace
