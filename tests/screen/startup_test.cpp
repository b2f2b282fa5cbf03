// Start-up: file names and counts, the title window, the password check, the main menu.
#include "quillmar/startup.h"

#include <cstring>

#include "core/password.h"
#include "platform/keys.h"
#include "quillmar/menu.h"
#include "quillmar/store/family_files.h"
#include "screen_fixture.h"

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
        {{}, "45", 0},  // the functions of 4 and 5 give no beep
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
}  // namespace
