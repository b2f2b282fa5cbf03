// The select and delete screens of the data families on scripted keys: their windows, the
// five-row list with its bar at both ends and in the middle, switching to a listed or a typed
// family, names that cannot be typed, Esc, an empty list, the Y/N question, and what each answer
// leaves in the data directory.
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pop/pop.h"
#include "pop/status.h"
#include "quillmar/families/change_family.h"
#include "quillmar/families/delete_family.h"
#include "quillmar/state.h"
#include "quillmar/store/contact_store.h"
#include "quillmar/store/family_files.h"
#include "tests/screen/family_fixture.h"
#include "tests/screen/field_fixture.h"
#include "tests/unit/ordinary_user.h"

namespace fs = std::filesystem;
using names = std::vector<std::string>;

namespace {
// Turns positions inside a window into screen cells. Both count from 1, so window cell (1, 1) is
// the cell (left, top) itself. The name field at (18, 4) of a window at (20, 7) is thus screen
// column 20 + 18 - 1 = 37, row 7 + 4 - 1 = 10.
struct window_at {
    int left, top;
    std::string text(int col, int row, int length) const
    {
        return screen_text(left + col - 1, top + row - 1, length);
    }
    int attr(int col, int row) const { return cell_attr(left + col - 1, top + row - 1); }
};

// The screen cell of each window's top left corner. The checks go through these two, while the
// expected cursor positions are written as plain screen cells, so a window that moves needs both
// changed.
constexpr window_at select_window{20, 7};
constexpr window_at delete_window{20, 9};

// What the five list rows show: the names, and which row carries the bar (0: none).
struct list_shown {
    // Holds five entries when read from the screen. A blank row gives an empty string, so expected
    // lists must be filled up with "" to compare equal.
    names rows;
    int bar = 0;
    bool operator==(const list_shown&) const = default;
};

// Lets a failed EXPECT_EQ print both lists in readable form, with brackets that make blank rows
// visible.
std::ostream& operator<<(std::ostream& out, const list_shown& shown)
{
    out << "bar on row " << shown.bar << ":";
    for (const std::string& name : shown.rows)
        out << " [" << name << "]";
    return out;
}

// Reads the five rows back from the screen cells, starting at window row `first_row`, and checks
// the colours on the way. These checks do not stop the test, so a wrong colour is reported and the
// list is still returned.
list_shown shown_list(const window_at& window, int first_row)
{
    list_shown shown;
    for (int k = 0; k < 5; ++k) {
        int row = first_row + k;
        std::string name = window.text(2, row, 38);
        // Cuts the 38 cells at the first blank. A blank row starts with one and gives "", and a
        // name that filled all cells would be kept whole, since substr() accepts npos as a length.
        shown.rows.push_back(name.substr(0, name.find(' ')));
        // The bar must not spill into the margin columns 1 and 40, so these keep attribute 7 on
        // the selected row too.
        EXPECT_EQ(window.attr(1, row), 7);
        EXPECT_EQ(window.attr(40, row), 7);
        // Attribute 10 in the first name cell marks the bar. Looking at column 39 as well shows
        // that it reaches the last name cell.
        if (window.attr(2, row) == 10) {
            EXPECT_EQ(shown.bar, 0) << "two rows with the bar";
            EXPECT_EQ(window.attr(39, row), 10) << "the bar covers the 38 name cells";
            // Stored counting from 1, because 0 means that no row has the bar.
            shown.bar = k + 1;
        } else {
            EXPECT_EQ(window.attr(2, row), 7);
        }
    }
    return shown;
}

class family_screens_test : public family_test {
protected:
    // Makes a test able to play several scripts. Windows still open from the previous script would
    // shift the pop_num checks, and its remaining keys would be read by the next screen, so both
    // are dropped before a new script is typed.
    void fresh_keys()
    {
        while (pop_num > 0)
            clear_pop();
        keys = headless_backend{};
    }
    // Plain static functions without arguments, so that they can be handed to play() and stored in
    // a table as function pointers.
    static void run_select() { change_data_family(); }
    static void run_delete() { delete_data_family(); }

    // Whether `text` stands on one of the rows above the status line.
    static bool on_screen(const std::string& text)
    {
        for (int row = 1; row <= 24; ++row)
            if (text_at(1, row, 80).find(text) != std::string::npos)
                return true;
        return false;
    }
};

TEST_F(family_screens_test, the_select_window_waits_in_its_name_field)
{
    given_families({"contacts"});
    // The checks are queued ahead of the Esc, so they see the window as it waits for its first
    // key. All the other scripts here use the same order: a check sits between the keys whose
    // effect it looks at.
    keys.then([&] {
            EXPECT_EQ(select_window.text(1, 1, 22), " SELECT NEW DATAFILE -");
            EXPECT_EQ(select_window.attr(2, 1), 0x70);
            EXPECT_EQ(select_window.text(1, 2, 40), std::string(40, '\xC4'));
            EXPECT_EQ(select_window.attr(1, 2), 0x7E);
            EXPECT_EQ(select_window.text(1, 4, 17), " Enter new file: ");
            EXPECT_EQ(select_window.attr(2, 4), 0x7F);
            EXPECT_EQ(select_window.text(18, 4, 8), "        ");
            EXPECT_EQ(select_window.attr(18, 4), 10);
            EXPECT_EQ(select_window.attr(25, 4), 10);
            EXPECT_EQ(select_window.text(1, 6, 35), " Or use cursor keys to select from:");
            EXPECT_EQ(select_window.attr(2, 6), 0x7F);
            // The family was given in lower case and is listed in capitals. Its row carries the
            // bar from the start, although the cursor waits in the name field.
            EXPECT_EQ(shown_list(select_window, 8), (list_shown{{"CONTACTS", "", "", "", ""}, 1}));
            EXPECT_EQ(keys.cursor_col, 37);
            EXPECT_EQ(keys.cursor_row, 10);
            EXPECT_EQ(help_scr, 34);
        })
        .key(27);
    // A value different from the screen's own 34, so that the check after play() shows that the
    // caller's help number is put back.
    help_scr = 33;
    play(run_select);
    EXPECT_TRUE(returned);
    EXPECT_EQ(help_scr, 33);
    EXPECT_EQ(pop_num, 0);
}

TEST_F(family_screens_test, the_list_scrolls_with_the_bar_in_the_middle_except_near_its_ends)
{
    struct row {
        const char* what;
        names families;
        const char* keys;
        list_shown shown;
    };
    const names four = {"A", "B", "C", "D"};
    const names seven = {"A", "B", "C", "D", "E", "F", "G"};
    // The bar stays on row 3 while names remain to scroll in. With seven names, the fourth gives B
    // to F with the bar on row 3. The last five names begin at C, so from there the bar moves
    // instead: the sixth is on row 4 and the seventh on row 5. Four names never scroll.
    const row rows[] = {
        {"four: a blank fifth row", four, "", {{"A", "B", "C", "D", ""}, 1}},
        {"four: Down to the fourth", four, "{Down}{Down}{Down}", {{"A", "B", "C", "D", ""}, 4}},
        {"four: End, Up", four, "{End}{Up}", {{"A", "B", "C", "D", ""}, 3}},
        {"seven: the second", seven, "{Right}", {{"A", "B", "C", "D", "E"}, 2}},
        {"seven: the third", seven, "{Down}{Down}", {{"A", "B", "C", "D", "E"}, 3}},
        {"seven: the fourth", seven, "{Down}{Down}{Down}", {{"B", "C", "D", "E", "F"}, 3}},
        {"seven: the fifth", seven, "{End}{Up}{Up}", {{"C", "D", "E", "F", "G"}, 3}},
        {"seven: the sixth", seven, "{End}{Left}", {{"C", "D", "E", "F", "G"}, 4}},
        {"seven: the seventh", seven, "{End}", {{"C", "D", "E", "F", "G"}, 5}},
        {"seven: End, Home", seven, "{End}{Home}", {{"A", "B", "C", "D", "E"}, 1}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        fresh_keys();
        // Clears the families of the previous row, so that the list holds just the names of this
        // one.
        fs::remove_all(drive.path("quillmar/data"));
        given_families(r.families);
        type_keys(keys, r.keys);
        keys.then([&] { EXPECT_EQ(shown_list(select_window, 8), r.shown); }).key(27);
        play(run_select);
    }
}

TEST_F(family_screens_test, a_key_past_either_end_of_the_list_changes_nothing)
{
    struct row {
        const char* what;
        const char* to_end;
        const char* past;
    };
    const row rows[] = {
        {"Down on the fourth of four", "{End}", "{Down}"},
        {"Right on the fourth of four", "{End}", "{Right}"},
        {"End on the last", "{End}", "{End}"},
        {"Up on the first", "", "{Up}"},
        {"Left on the first", "", "{Left}"},
        {"Home on the first", "", "{Home}"},
    };
    given_families({"A", "B", "C", "D"});
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        fresh_keys();
        std::string before;
        type_keys(keys, r.to_end);
        // The picture is taken after the keys that reach the end and before the one that goes past
        // it. It must outlive play(), since both queued checks hold it by reference.
        keys.then([&] { before = all_cells(); });
        type_keys(keys, r.past);
        // all_cells() covers attributes as well as characters, so a bar that moved without
        // changing a name would show up.
        keys.then([&] { EXPECT_EQ(all_cells(), before); }).key(27);
        play(run_select);
    }
}

TEST_F(family_screens_test, enter_switches_to_the_selected_family_at_its_first_records)
{
    // The record counts come from the file sizes: two blank contacts and three blank events must
    // give total 2 and event_total 3. The two names differ in case but belong to one family.
    given_files({"CLIENTS.DAT"}, std::string(2 * sizeof(profile), ' '));
    given_files({"clients.evn"}, std::string(3 * sizeof(e), ' '));
    given_files({"contacts.dat"}, std::string(sizeof(profile), ' '));
    make_file_names();
    current = 5;  // left over from a family with more records
    event_current = 4;
    const std::set<std::string> files = family_files();
    // Down and Up come back to the first name, CLIENTS, which sorts before CONTACTS. Enter must
    // take the row under the bar after it has moved.
    type_keys(keys, "{Down}{Up}{Enter}");
    help_scr = 33;
    play(run_select);
    EXPECT_TRUE(returned);
    EXPECT_STREQ(family, "CLIENTS");
    EXPECT_EQ(total, 2u);
    EXPECT_EQ(event_total, 3u);
    EXPECT_EQ(new_data_file, 0);
    // The stale positions 5 and 4 lie beyond the new family's two contacts and three events, so
    // switching has to set them back to 1.
    EXPECT_EQ(current, 1u);
    EXPECT_EQ(event_current, 1u);
    EXPECT_EQ(help_scr, 33);
    EXPECT_EQ(pop_num, 0);
    std::set<std::string> locked = files;
    // The lock file is named in lower case although `family` now holds CLIENTS.
    locked.insert("clients.lck");
    EXPECT_EQ(family_files(), locked) << "switching writes nothing but the family's lock file";
    other_copy second("clients");
    EXPECT_FALSE(second.holds) << "the program holds the family it switched to";
}

TEST_F(family_screens_test, a_family_another_copy_holds_is_not_switched_to)
{
    // The two families differ in their number of records, so `total` tells which one is loaded
    // after the refusal.
    given_files({"clients.dat"}, std::string(2 * sizeof(profile), ' '));
    given_files({"contacts.dat"}, std::string(3 * sizeof(profile), ' '));
    ASSERT_TRUE(open_family("contacts").opened);
    current = 2;
    // Must stay in scope until play() has returned, as it stands for the other running copy. The
    // ASSERT below stops the test if it did not get the lock, since the refusal could not be
    // tested then.
    other_copy second("clients");
    ASSERT_TRUE(second.holds);
    type_keys(keys, "{Enter}");
    keys.then([&] {
            EXPECT_TRUE(on_screen("The data file CLIENTS is in use by another copy"))
                << "the notice";
            EXPECT_EQ(pop_num, 1) << "over the menu, the select window closed";
        })
        .key('x');
    play(run_select);
    EXPECT_TRUE(returned);
    // Still in lower case: a switch would have stored the listed name in capitals.
    EXPECT_STREQ(family, "contacts");
    EXPECT_EQ(total, 3u);
    EXPECT_EQ(current, 2u);
}

TEST_F(family_screens_test, typing_a_new_name_starts_an_empty_family)
{
    given_files({"contacts.dat"}, std::string(2 * sizeof(profile), ' '));
    make_file_names();
    current = 2;
    type_keys(keys, "projects");
    // The field shows capitals while lower case is typed. The eight letters fill it to its last
    // cell, column 25.
    keys.then([&] {
            EXPECT_EQ(select_window.text(18, 4, 8), "PROJECTS");
            EXPECT_EQ(select_window.attr(25, 4), 10);
            EXPECT_EQ(text_at(62, 25, 18), " INSERT    F1 Help") << "the editor's mode";
        })
        .key(13);
    play(run_select);
    EXPECT_STREQ(family, "PROJECTS");
    EXPECT_EQ(position_now(), empty_family);
    // Choosing the name creates just the lock file. A new family gets no .dat file until a contact
    // is saved.
    EXPECT_EQ(family_files(), std::set<std::string>({"contacts.dat", "projects.lck"}));

    // Its first contact makes its file, in lower case.
    record = profile{};
    save_record();
    EXPECT_TRUE(fs::exists(drive.path(in_data("projects.dat"))));
}

TEST_F(family_screens_test, only_family_name_characters_can_be_typed)
{
    struct row {
        const char* what;
        const char* keys;
        const char* family;
    };
    // Refused characters are dropped one by one and the rest of the script goes on: "a/b" becomes
    // AB. In the row with ! } ~ the first three keys find an empty field and are ignored, then
    // after the "a" the same three are accepted, which gives A!}~.
    const row rows[] = {
        {"a way out of the data directory", "..\\x{Enter}", "X"},
        {"a directory part", "a/b{Enter}", "AB"},
        {"a drive", "c:x{Enter}", "CX"},
        {"blanks", "a b{Enter}", "AB"},
        {"! } ~ cannot start a name but may follow", "!}~a!}~{Enter}", "A!}~"},
        {"at most eight", "abcdefghij{Enter}", "ABCDEFGH"},
        {"no letters of the code page",
         "\x82"
         "a\x82\x9A{Enter}",
         "A"},
        {"Enter is not taken for an empty name", "a{BS}{Enter}b{Enter}", "B"},
        {"a name ends at its first blank", "ab{Home}{Right}{Right}{Right}c{Enter}", "AB"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        fresh_keys();
        // Undoes the switch of the previous row, so that a script that changes nothing cannot pass
        // with an old name.
        std::strcpy(family, "contacts");
        type_keys(keys, r.keys);
        play(run_select);
        EXPECT_TRUE(returned);
        EXPECT_STREQ(family, r.family);
        // The search starts at index 2, so a prefix of two characters is not looked at. After it,
        // a slash or colon would mean that a typed character had become part of the path.
        EXPECT_EQ(std::string(data_file).find_first_of("/:", 2), std::string::npos) << data_file;
    }
}

TEST_F(family_screens_test, esc_while_typing_or_in_the_list_changes_nothing)
{
    given_files({"contacts.dat"}, std::string(3 * sizeof(profile), ' '));
    given_families({"other"});
    // The first script leaves from the name field with a partly typed name, the second from the
    // list with the bar moved. One Esc must be enough in both.
    for (const char* script : {"pro{Esc}", "{Down}{Esc}"}) {
        SCOPED_TRACE(script);
        fresh_keys();
        std::strcpy(family, "contacts");
        make_file_names();
        current = 2;
        type_keys(keys, script);
        play(run_select);
        EXPECT_TRUE(returned);
        EXPECT_STREQ(family, "contacts");
        EXPECT_EQ(total, 3u);
        EXPECT_EQ(current, 2u);
        EXPECT_EQ(pop_num, 0);
    }
}

TEST_F(family_screens_test, enter_on_an_empty_list_does_nothing)
{
    // Neither file ends in .dat, so no family is listed, even though contacts.lst carries the name
    // of one.
    given_files({"contacts.lst", "notes.txt"}, "kept");
    const std::set<std::string> files = family_files();
    type_keys(keys, "{Enter}");
    // If Enter had closed the screen, this check and the Esc behind it would remain unused in the
    // script.
    keys.then([&] { EXPECT_EQ(pop_num, 1) << "the select screen is still open"; }).key(27);
    play(run_select);
    EXPECT_STREQ(family, "contacts");

    fresh_keys();
    type_keys(keys, "{Enter}");
    keys.then([&] { EXPECT_EQ(pop_num, 1) << "the delete screen is still open"; }).key(27);
    play(run_delete);
    EXPECT_EQ(family_files(), files);
}

TEST_F(family_screens_test, the_delete_window_parks_the_cursor)
{
    given_families({"a", "b"});
    keys.then([&] {
            EXPECT_EQ(delete_window.text(1, 1, 31), " Select the datafile to delete:");
            // 0x77 has the same colour in front and behind, so nothing shows in the window's first
            // cell. That is screen cell (20, 9), where the cursor is parked because this screen
            // has no field to type in.
            EXPECT_EQ(delete_window.attr(1, 1), 0x77);
            EXPECT_EQ(delete_window.attr(2, 1), 0x7F);
            EXPECT_EQ(delete_window.text(1, 2, 40), std::string(40, '\xC4'));
            EXPECT_EQ(delete_window.attr(40, 2), 0x7E);
            EXPECT_EQ(shown_list(delete_window, 4), (list_shown{{"A", "B", "", "", ""}, 1}));
            EXPECT_EQ(keys.cursor_col, 20);
            EXPECT_EQ(keys.cursor_row, 9);
            EXPECT_EQ(help_scr, 35);
        })
        .key(27);
    help_scr = 33;
    play(run_delete);
    EXPECT_EQ(help_scr, 33);
    EXPECT_EQ(pop_num, 0);
}

TEST_F(family_screens_test, only_y_deletes_and_then_exactly_that_family)
{
    struct row {
        const char* what;
        const char* answer;
        bool deletes;
    };
    const row rows[] = {
        {"N", "n", false},       {"Enter", "{Enter}", false},
        {"Esc", "{Esc}", false}, {"F1", "{F1}", false},
        {"y", "y", true},        {"Y", "Y", true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        fresh_keys();
        fs::remove_all(drive.path("quillmar/data"));
        // The five clients files, in mixed case, must go together. The contacts files and
        // clientsx.dat must stay, the latter because its name merely begins with the same letters.
        given_files({"clients.dat", "CLIENTS.EVN", "clients.lst", "clients.bkc", "clients.bke",
                     "contacts.dat", "contacts.evn", "clientsx.dat"},
                    "data");
        // A file of the same name one directory above the data, to show that the deletion stays
        // inside the data directory.
        drive.write("quillmar/clients.dat", "outside");
        const std::set<std::string> before = family_files();
        status(1, 7, "@4@ caller's legend");
        // Kept as the cells show it, because the question writes its own prompt over row 25 and
        // has to put the caller's legend back.
        std::string legend = text_at(1, 25, 80);
        type_keys(keys, "{Down}{Up}{Enter}");
        keys.then([&] {
            EXPECT_EQ(text_at(34, 12, 12), "Delete Files");
            EXPECT_EQ(text_at(34, 13, 12), "   (Y/N) ?  ");
            EXPECT_EQ(attr_at(34, 12), 0x4F);
            EXPECT_EQ(attr_at(44, 13), 0x44) << "the cursor's cell is red on red";
            EXPECT_EQ(text_at(1, 25, 66),
                      "                Type 'Y' to delete files, anything else to cancel.");
            EXPECT_EQ(attr_at(17, 25), 0x7F);
            EXPECT_EQ(keys.cursor_col, 44);
            EXPECT_EQ(keys.cursor_row, 13);
        });
        type_keys(keys, r.answer);
        play(run_delete);
        EXPECT_TRUE(returned) << "one answer ends the screen";
        EXPECT_EQ(text_at(1, 25, 80), legend);
        EXPECT_EQ(drive.read("quillmar/clients.dat"), "outside");
        std::set<std::string> left = before;
        if (r.deletes)
            left = {"contacts.dat", "contacts.evn", "clientsx.dat", "clients.lck"};
        EXPECT_EQ(family_files(), left);
        EXPECT_STREQ(family, "contacts");
    }
}

TEST_F(family_screens_test, deleting_the_family_in_use_leaves_it_current_empty_and_locked)
{
    given_files({"contacts.dat"}, std::string(4 * sizeof(profile), ' '));
    given_files({"contacts.evn"}, std::string(2 * sizeof(e), ' '));
    given_families({"zeta"});
    ASSERT_TRUE(open_family("contacts").opened);  // as start-up opens it
    current = 3;
    event_current = 2;
    // CONTACTS sorts before ZETA, so Enter takes the family in use.
    type_keys(keys, "{Enter}y");
    play(run_delete);
    EXPECT_STREQ(family, "contacts");
    // The contact and event positions must be reset as well, as 3 and 2 would point at records
    // that are gone. The program does not move on to zeta.
    EXPECT_EQ(position_now(), empty_family);
    EXPECT_EQ(family_files(), std::set<std::string>({"contacts.lck", "zeta.dat"}));
    other_copy second("contacts");
    EXPECT_FALSE(second.holds) << "the lock went with the files";
}

TEST_F(family_screens_test, a_family_another_copy_holds_is_not_deleted)
{
    given_files({"clients.dat", "clients.evn"}, "data");
    given_families({"contacts"});
    // Taken before the other copy exists, so its lock file is not in the set and is added to the
    // expected files below.
    const std::set<std::string> before = family_files();
    other_copy second("clients");
    ASSERT_TRUE(second.holds);
    // The question is still asked and answered with "y". The refusal comes after it, as a notice
    // that waits for a key.
    type_keys(keys, "{Enter}y");
    keys.then([&] {
            EXPECT_TRUE(on_screen("The data file CLIENTS is in use by another copy"))
                << "the notice";
        })
        .key('x');
    play(run_delete);
    EXPECT_TRUE(returned);
    std::set<std::string> left = before;
    left.insert("clients.lck");
    EXPECT_EQ(family_files(), left);
}

// In a data directory shared by several users, the lock file may be another user's and closed to
// this one, so this copy cannot take the lock; it can still see that another copy holds it, and
// the family that copy works on is not deleted under it.
TEST_F(family_screens_test, a_family_another_users_copy_holds_is_not_deleted)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "files of another user can only be set up as root";
    // The lock file is made here in advance, so it is already in `before` and the final comparison
    // needs no addition.
    given_files({"clients.dat", "clients.evn", "clients.lck"}, "data");
    given_families({"contacts"});
    hand_over(drive.path(""));
    // Has to follow hand_over(), so that the lock file ends up with root as its owner while the
    // screen runs as the ordinary user.
    ASSERT_EQ(chown(drive.path(in_data("clients.lck")).c_str(), 0, 0), 0);
    const std::set<std::string> before = family_files();
    // Takes the lock while the test is still root, before the screen is run as the other user.
    other_copy second("clients");
    ASSERT_TRUE(second.holds);
    RUN_AS_ORDINARY_USER([&] {
        type_keys(keys, "{Enter}y");
        keys.then([&] {
                bool found = false;
                for (int row = 1; row <= 24; ++row)
                    found = found || text_at(1, row, 80)
                                             .find(
                                                 "The data file CLIENTS is in use by "
                                                 "another copy") != std::string::npos;
                EXPECT_TRUE(found) << "the notice";
            })
            .key('x');
        play(run_delete);
        EXPECT_EQ(family_files(), before);
    });
}

TEST_F(family_screens_test, f1_shows_each_screens_help_page)
{
    struct row {
        void (*screen)();
        const char* title;
    };
    given_families({"a"});
    // Both scripts press Esc twice. The first must close just the help page and bring back the
    // same cells, the second ends the screen. If one Esc closed both, the last check and key would
    // be left over.
    for (const row& r :
         {row{run_select, "CHANGE DATA FILE"}, row{run_delete, "DELETE DATA FILE"}}) {
        SCOPED_TRACE(r.title);
        fresh_keys();
        std::string under;
        keys.then([&] { under = all_cells(); }).ext(scan::f1);
        keys.then([&] { EXPECT_TRUE(on_screen(r.title)); }).key(27);
        keys.then([&] { EXPECT_EQ(all_cells(), under); }).key(27);
        play(r.screen);
        EXPECT_TRUE(returned);
    }
}
}  // namespace
