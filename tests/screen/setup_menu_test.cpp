// setup from its start to its end on copies of the built program files: the missing-file
// message, the desktop and menu, leaving with and without saving, and a save that cannot be made.
#include <filesystem>
#include <string>

#include <sys/stat.h>

#include "platform/video.h"
#include "program_dir.h"
#include "setup/menu.h"
#include "setup_fixture.h"

namespace fs = std::filesystem;

namespace {
// The tests compare these with the backend's whole output, so a missing newline or an extra
// message before or after fails them too.
constexpr const char* saved_text =
    "You may now run Quillmar and any new options should be installed.\n\n";
constexpr const char* aborted_text = "Setup aborted.  No changes were saved to Quillmar.\n\n";

// Cleared means blanks in attribute 7 in all 80 by 25 cells, counted from 1; a blank left in a
// window's colours still counts as not cleared.
bool screen_is_cleared()
{
    for (int row = 1; row <= 25; ++row)
        for (int col = 1; col <= 80; ++col)
            if (cell_char(col, row) != ' ' || cell_attr(col, row) != 7)
                return false;
    return true;
}

// Each test gets a fresh object, so it has its own program_dir and takes its snapshots before
// setup has run.
class setup_menu_test : public setup_test {
protected:
    void SetUp() override
    {
        setup_test::SetUp();
        // This has to follow the base SetUp, whose next_case fills in the shipped settings. With
        // those left in place, a setup that failed to read the program files could still look
        // right.
        reset_state();  // setup starts with every working copy empty
        manager_before = dir.read("quillmar.exe");
        checker_before = dir.read("quilnote.exe");
    }
    // Compares both files byte for byte with the snapshots taken in SetUp.
    bool files_unchanged() const
    {
        return dir.read("quillmar.exe") == manager_before &&
               dir.read("quilnote.exe") == checker_before;
    }

    program_dir dir;
    std::string manager_before, checker_before;
};

// A program file that is gone, or is no plain file (a pipe at its name, which setup must not
// wait on), ends setup the same way.
TEST_F(setup_menu_test, a_missing_program_file_ends_setup_on_a_cleared_screen)
{
    const struct {
        const char* missing;
        bool fifo;
    } cases[] = {{"quilnote.exe", false},
                 {"quillmar.exe", false},
                 {"quilnote.exe", true},
                 {"quillmar.exe", true}};
    for (const auto& [missing, fifo] : cases) {
        SCOPED_TRACE(std::string(missing) + (fifo ? " is a FIFO" : " is missing"));
        next_case();
        // Moved aside, not deleted, so that the end of the loop can put the file back for the next
        // row.
        fs::rename(dir.path(missing), dir.path("elsewhere"));
        if (fifo) {
            // Opening a FIFO normally blocks until its other end is opened, so a setup that simply
            // opened this one would hang here.
            ASSERT_EQ(mkfifo(dir.path(missing).c_str(), 0755), 0);
        }
        fillscr(7, 4, 'x');  // whatever the terminal showed before
        // play gives 0 only when the screen ended the program with status 0. A plain return from
        // setup_main would give -1.
        EXPECT_EQ(play(setup_main), 0);
        EXPECT_EQ(keys.output,
                  "ERROR!  Couldn't open program files.  Please ensure that all files are\n"
                  "        located in the same directory (SETUP.EXE, QUILLMAR.EXE and \n"
                  "        QUILNOTE.EXE) and that that directory is the current directory.\n"
                  "\n");
        EXPECT_TRUE(screen_is_cleared()) << "no desktop, no window";
        // On the pipe rows the pipe must still be there, and on the others setup must not have
        // made anything at the missing name, for which is_fifo gives false.
        EXPECT_EQ(fs::is_fifo(dir.path(missing)), fifo);
        // Renaming onto an existing name replaces it, so on the pipe rows this also removes the
        // FIFO.
        fs::rename(dir.path("elsewhere"), dir.path(missing));
    }
}

TEST_F(setup_menu_test, the_menu_stands_on_the_desktop_and_beeps_at_other_keys)
{
    // The check is only queued here. It runs inside play, when setup asks for its first key and
    // has therefore drawn the menu.
    at_next_key([&] {
        EXPECT_EQ(cell_char(1, 1), 177);
        EXPECT_EQ(attr_at(1, 1), 0x17);
        EXPECT_EQ(text_at(26, 9, 13), "SETUP -- Menu");
        EXPECT_EQ(attr_at(26, 9), 0x70);
        EXPECT_EQ(attr_at(25, 9), 0x77) << "the invisible blank";
        EXPECT_EQ(cell_char(25, 10), 0xC4);
        EXPECT_EQ(cell_char(54, 10), 0xC4);
        EXPECT_EQ(text_at(25, 12, 25), "   1 - View Current Setup");
        // The text starts at column 25 with three blanks, so column 28 is the digit 1, in bright
        // white on light grey.
        EXPECT_EQ(attr_at(28, 12), 0x7F);
        EXPECT_EQ(text_at(25, 13, 22), "   2 - Program Options");
        EXPECT_EQ(text_at(25, 14, 23), "   3 - User Information");
        EXPECT_EQ(text_at(25, 15, 20), "   4 - Printer Setup");
        EXPECT_EQ(text_at(1, 25, 10), " Esc Exit ");
        EXPECT_EQ(keys.cursor_col, 25);
        EXPECT_EQ(keys.cursor_row, 9);
    });
    // Four keys, none of them a menu choice, give four beeps: {F2} counts as one key, and 0 does
    // not end this menu.
    type("x5{F2}0");
    at_next_key([&] {
        EXPECT_EQ(keys.beeps, 4);
        EXPECT_EQ(pop_num, 1);
    });
    EXPECT_EQ(play("{Esc}ny", setup_main), 0);
}

TEST_F(setup_menu_test, leaving_saves_or_abandons_as_answered)
{
    struct row {
        const char* name;
        const char* keys;  // after lines per page was set to 72
        const char* output;
        bool saved;
    };
    // The first question saves on y or Y, and another key leads to the second, where y or Y
    // abandons and another key returns to the menu. In "{Esc}nx{Esc}ny" the x goes back, and the
    // second Esc asks everything anew.
    const row rows[] = {
        {"y saves", "{Esc}y", saved_text, true},
        {"Y saves", "{Esc}Y", saved_text, true},
        {"n then y abandons", "{Esc}ny", aborted_text, false},
        {"an extended key then Y abandons", "{Esc}{F2}Y", aborted_text, false},
        {"n n goes back to the menu with the change", "{Esc}nn{Esc}y", saved_text, true},
        {"n and another key go back too", "{Esc}nx{Esc}ny", aborted_text, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        next_case();
        // next_case has just filled in the shipped settings, so the working copies are emptied
        // again as in SetUp.
        reset_state();
        // An earlier row may have saved 72 into the file; without this an abandoning row would
        // find that value and fail.
        dir.write("quillmar.exe", manager_before);
        // Ends back at the menu, so the Esc that opens each row's keys brings up the exit
        // question.
        type("4 72{Enter}{Esc}");
        EXPECT_EQ(play(r.keys, setup_main), 0);
        EXPECT_EQ(keys.output, r.output);
        EXPECT_EQ(pop_num, 0);
        EXPECT_TRUE(screen_is_cleared());
        std::string manager = dir.read("quillmar.exe");
        if (r.saved) {
            EXPECT_EQ(manager[105978], 72);
        } else {
            // A plain truth test keeps a failure from printing the whole program file.
            EXPECT_TRUE(manager == manager_before) << "an abandoned change reached the file";
        }
        EXPECT_EQ(dir.read("quilnote.exe"), checker_before);
    }
}

TEST_F(setup_menu_test, a_program_directory_typed_without_its_backslash_reaches_the_checker)
{
    EXPECT_EQ(play("2 d:\\apps\\crm{Enter}{Esc}{Esc}y", setup_main), 0);
    EXPECT_EQ(keys.output, saved_text);
    std::string manager = dir.read("quillmar.exe");
    // The typed 11 characters gain a backslash, and 45 blanks fill the field to 57 before its NUL.
    EXPECT_EQ(manager.substr(96961, 58), padded("d:\\apps\\crm\\", 57) + '\0');
    std::string checker = dir.read("quilnote.exe");
    EXPECT_EQ(checker.substr(20433, 115), padded("d:\\apps\\crm\\quillmar.exe", 114) + '\0');
    // Puts the old 80 characters back so that the rest of the file can be compared in one go. The
    // new path takes 24 of them, and the remaining 34 blanks and the NUL must have been there
    // before.
    checker.replace(20433, 80, checker_before, 20433, 80);
    EXPECT_TRUE(checker == checker_before) << "bytes outside the path's 80 characters changed";
}

TEST_F(setup_menu_test, saving_unchanged_settings_rewrites_no_byte)
{
    EXPECT_EQ(play("{Esc}y", setup_main), 0);
    EXPECT_EQ(keys.output, saved_text);
    // The settings go from the files into the working copies and back, so padding and number
    // formats must survive the round trip exactly.
    EXPECT_TRUE(files_unchanged());
}

TEST_F(setup_menu_test, n_n_comes_back_to_the_menu_as_it_was)
{
    type("{Esc}");
    at_next_key([&] {
        // The menu stays open beneath the question, hence two windows.
        EXPECT_EQ(pop_num, 2);
        EXPECT_EQ(text_at(21, 10, 35), "  About to exit setup.  Do you wish");
        EXPECT_EQ(text_at(20, 15, 33), "        Save configuration? (Y/N)");
        EXPECT_EQ(attr_at(29, 15), 0x70);
    });
    type("n");
    at_next_key([&] {
        EXPECT_EQ(pop_num, 2);
        EXPECT_EQ(text_at(29, 11, 21), "Are you sure you want");
        EXPECT_EQ(attr_at(29, 11), 0x4F);
        EXPECT_EQ(cell_char(26, 9), 0xDA);
        EXPECT_EQ(text_at(28, 14, 21), " configuration? (Y/N)");
    });
    type("n");
    at_next_key([&] {
        EXPECT_EQ(pop_num, 1);
        EXPECT_EQ(text_at(25, 12, 25), "   1 - View Current Setup");
        // The first question's text reaches column 20, so the last of these cells shows that what
        // lay under the window was restored.
        EXPECT_EQ(text_at(1, 10, 20), std::string(20, '\xB1')) << "the desktop is back";
    });
    EXPECT_EQ(play("{Esc}ny", setup_main), 0);
    EXPECT_TRUE(files_unchanged());
}

TEST_F(setup_menu_test, the_view_shows_what_the_program_file_holds)
{
    std::string manager = manager_before;
    // Each replacement is exactly as long as what it overwrites; another length would shift the
    // offsets behind it.
    manager.replace(94775, 8, "work    ");
    manager.replace(97019, 17, "e:\\records\\      ");
    manager[94670] = 0;
    dir.write("quillmar.exe", manager);
    type("1x");
    at_next_key([&] {
        EXPECT_EQ(text_at(36, 9, 12), "e:\\records\\ ");
        EXPECT_EQ(text_at(36, 10, 8), "work    ");
        EXPECT_EQ(text_at(36, 12, 3), "NO ");
    });
    EXPECT_EQ(play("{Esc}{Esc}y", setup_main), 0);
    // Saving must write back the values read from this file, not the shipped ones.
    EXPECT_EQ(dir.read("quillmar.exe"), manager);
}

TEST_F(setup_menu_test, a_save_that_cannot_be_made_says_why_and_changes_neither_file)
{
    // Only the checker is write-protected. The changed setting belongs to quillmar.exe, so that
    // file staying unchanged shows that one failed file holds back both.
    fs::permissions(dir.path("quilnote.exe"), fs::perms(0444));
    type("4 72{Enter}{Esc}{Esc}y");
    at_next_key([&] {
        EXPECT_EQ(pop_num, 2);
        EXPECT_EQ(cell_char(14, 8), 0xDA) << "an alert window";
        EXPECT_EQ(text_at(17, 10, 32), "Couldn't save the configuration:");
        EXPECT_EQ(text_at(17, 11, 34), "QUILNOTE.EXE could not be written.");
        EXPECT_EQ(text_at(17, 12, 41), "You may not write to it or its directory.");
        EXPECT_EQ(text_at(17, 13, 33), "Neither program file was changed.");
        EXPECT_TRUE(files_unchanged());
    });
    type("x");
    at_next_key([&] {
        EXPECT_EQ(pop_num, 1);
        EXPECT_EQ(text_at(25, 12, 25), "   1 - View Current Setup");
        // The permission returns while setup is still running, so the same run can save at the
        // second attempt, without 72 being typed again.
        fs::permissions(dir.path("quilnote.exe"), fs::perms(0755));
    });
    EXPECT_EQ(play("{Esc}y", setup_main), 0);
    EXPECT_EQ(keys.output, saved_text);
    EXPECT_EQ(dir.read("quillmar.exe")[105978], 72) << "the change was kept for the next try";
}
// A program file that became a pipe while setup ran is no file to save into: setup says so
// (without waiting on the pipe), and the other file is not changed.
TEST_F(setup_menu_test, a_save_into_a_program_file_that_is_no_file_says_so)
{
    // The swap waits for the first key, when setup has already found both program files in order;
    // done earlier, it would end setup with the missing-file message.
    at_next_key([&] {
        fs::rename(dir.path("quilnote.exe"), dir.path("elsewhere"));
        ASSERT_EQ(mkfifo(dir.path("quilnote.exe").c_str(), 0755), 0);
    });
    type("4 72{Enter}{Esc}{Esc}y");
    at_next_key([&] {
        EXPECT_EQ(text_at(17, 11, 34), "QUILNOTE.EXE could not be written.");
        EXPECT_EQ(text_at(17, 12, 35), "It is a device, a pipe or a folder.");
        EXPECT_EQ(text_at(17, 13, 33), "Neither program file was changed.");
        EXPECT_EQ(dir.read("quillmar.exe"), manager_before);
        EXPECT_TRUE(fs::is_fifo(dir.path("quilnote.exe")));
    });
    // The x closes the alert. The pipe is still in place, so the run leaves by abandoning the
    // change.
    EXPECT_EQ(play("x{Esc}ny", setup_main), 0);
    EXPECT_EQ(keys.output, aborted_text);
}
}  // namespace
