// setup's three editors on the headless backend: the bar, the toggles, the numbers, the texts
// and what each refuses.
#include <string>

#include "setup/editors.h"
#include "setup_fixture.h"

namespace {
using editor = void (*)();

// The bar: red on light grey over `width` cells from screen column 11 of the selected row.
void expect_bar_only_on(int window_row, const int* rows, int count, int width)
{
    // Both colours are checked over the full list of rows, so a bar that moved on without
    // restoring the row it left fails here, not just a bar on the wrong row.
    for (int k = 0; k < count; ++k) {
        // The lists hold rows inside the window while the cells are read by screen row; window row
        // 4 is screen row 8 in these editors, an offset of 4.
        int row = screen_row(rows[k]);
        for (int col = 11; col < 11 + width; ++col)
            EXPECT_EQ(cell_attr(col, row), rows[k] == window_row ? 0x74 : 0x7F)
                << "screen column " << col << ", window row " << rows[k];
    }
    // Pins the bar's right end. With width 23 the bar covers columns 11 to 33, and column 34,
    // where the label's colon stands, must keep its own colour.
    EXPECT_NE(cell_attr(11 + width, screen_row(window_row)), 0x74);
}

// Window rows of the items, top to bottom. Row 7 is missing because the options window leaves it
// empty, so the bar has to step from 6 to 8 and back.
const int option_rows[] = {4, 5, 6, 8, 9, 10, 11};
const int printer_rows[] = {4, 5, 6, 7, 8, 9, 10, 11, 12};
const int user_rows[] = {7, 8, 9, 10, 11};

class editors_test : public setup_test {};

TEST_F(editors_test, arrows_move_the_bar_within_the_items)
{
    // Here selected_row is a window row, as in the lists above, whereas the tables of the later
    // tests give screen rows.
    struct row {
        const char* name;
        editor screen;
        const int* rows;
        int count, width;
        const char* keys;
        int selected_row;
    };
    // Each editor opens on its first item and the bar stops at both ends without wrapping. Ten
    // Downs in the printer editor need only eight steps from row 4 to row 12, and the last two
    // change nothing. Three Rights in the options go 4, 5, 6, 8, and the Left then returns to 6,
    // which shows that the empty row is skipped upwards too.
    const row rows[] = {
        {"options open on item 1", options, option_rows, 7, 23, "", 4},
        {"Up at item 1 stays", options, option_rows, 7, 23, "{Up}{Left}", 4},
        {"the empty row 7 is skipped", options, option_rows, 7, 23, "{Down}{Down}{Down}", 8},
        {"Down seven times stops at the area code", options, option_rows, 7, 23,
         "{Down}{Down}{Down}{Down}{Down}{Down}{Down}", 11},
        {"Right and Left step like Down and Up", options, option_rows, 7, 23,
         "{Right}{Right}{Right}{Left}", 6},
        {"other keys do nothing", options, option_rows, 7, 23, "{Down}x{Enter}{Home}", 5},
        {"printer: nine items down to row 12", printer_setup, printer_rows, 9, 28,
         "{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}", 12},
        {"printer: back up one", printer_setup, printer_rows, 9, 28, "{Down}{Down}{Up}", 5},
        {"user information opens on row 7", user_info, user_rows, 5, 17, "", 7},
        {"user information stops at the zip", user_info, user_rows, 5, 17,
         "{Down}{Down}{Down}{Down}{Down}{Down}", 11},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        next_case();
        type(r.keys);
        // The check is queued behind the row's keys and before the Esc that play adds, so it runs
        // when the editor asks for its next key and has finished drawing the effect of the last
        // one. Capturing by reference is fine because play uses up the script within the same pass
        // of the loop.
        at_next_key([&] { expect_bar_only_on(r.selected_row, r.rows, r.count, r.width); });
        // -1 means that the editor did not end the program. After it no window may be left open,
        // and the legend must be back from the editor's Esc Menu to Esc Exit.
        EXPECT_EQ(play("{Esc}", r.screen), -1);
        EXPECT_EQ(pop_num, 0);
        EXPECT_EQ(text_at(1, 25, 10), " Esc Exit ");
    }
}

TEST_F(editors_test, the_windows_show_titles_labels_and_values)
{
    // Longer than the window can show: the editor displays the first 33 characters, columns 36 to
    // 68, and column 69 stays blank.
    set_text(prog_dir, "d:\\a-directory-name-longer-than-the-shown-part\\", 57);
    at_next_key([&] {
        EXPECT_EQ(text_at(11, 5, 31), "CHANGE SETUP -- Program Options");
        EXPECT_EQ(attr_at(11, 5), 0x70);
        EXPECT_EQ(cell_char(10, 6), 0xC4);
        EXPECT_EQ(attr_at(69, 6), 0x7E);
        EXPECT_EQ(text_at(10, 8, 25), "       Working Directory:");
        EXPECT_EQ(attr_at(34, 8), 0x7F) << "the first label's colon is white";
        EXPECT_EQ(text_at(10, 12, 25), "   Confirm before Delete:");
        EXPECT_EQ(text_at(36, 8, 34), "d:\\a-directory-name-longer-than-t ");
        EXPECT_EQ(attr_at(36, 8), 0x78);
        EXPECT_EQ(text_at(36, 10, 8), "contacts");
        EXPECT_EQ(text_at(36, 12, 3), "YES");
        EXPECT_EQ(text_at(36, 13, 3), "NO ");
        EXPECT_EQ(text_at(10, 18, 57), "    Use arrow keys to select item, press SPACE to change.");
        EXPECT_EQ(text_at(1, 25, 10), " Esc Menu ");
    });
    play("{Esc}", options);

    // The three editors share one test body. The play above has used up its check, so this one is
    // met by the printer editor and not by the options.
    at_next_key([&] {
        EXPECT_EQ(text_at(11, 5, 23), "CHANGE SETUP -- Printer");
        EXPECT_EQ(text_at(10, 8, 30), "               Lines-per-page:");
        EXPECT_EQ(text_at(41, 8, 3), "66 ");
        EXPECT_EQ(text_at(10, 16, 31), " Envelope Printing Capability: ");
        EXPECT_EQ(text_at(41, 16, 3), "YES");
        EXPECT_EQ(text_at(41, 15, 3), "NO ");
    });
    play("{Esc}", printer_setup);

    // The setting holds 50 characters but only 40 cells, columns 30 to 69, are left in the window.
    // The ten others must be dropped and not wrap onto the next row, which is why the Street label
    // is read as well.
    set_text(user_name, std::string(50, 'N'), 50);
    set_text(user_state, "NY", 2);
    at_next_key([&] {
        EXPECT_EQ(text_at(11, 5, 32), "CHANGE SETUP -- User Information");
        EXPECT_EQ(text_at(10, 11, 19), "         User Name:");
        EXPECT_EQ(text_at(30, 11, 40), std::string(40, 'N')) << "cut at the window edge";
        EXPECT_EQ(text_at(10, 12, 19), "            Street:") << "not run over by the name";
        EXPECT_EQ(text_at(30, 14, 2), "NY");
    });
    play("{Esc}", user_info);
}

TEST_F(editors_test, toggles_flip_between_yes_and_no)
{
    // The keys end with the Space that flips the item, so shown and value describe the state after
    // the flip, and start the state before it.
    struct row {
        const char* name;
        editor screen;
        int* setting;
        int start;
        const char* keys;
        int screen_row;  // where the value stands, at the editor's value column
        int col;
        const char* shown;
        int value;
    };
    // A flip gives 0 only when the setting is exactly 1, and gives 1 from anything else: 1 becomes
    // 0, 0 becomes 1, and 2 or 7 becomes 1. The Downs lead to the item: eight of them go from
    // window row 4 to row 12, which is screen row 16.
    const row rows[] = {
        {"confirm off", options, &confirm, 1, "{Down}{Down}{Down} ", 12, 36, "NO ", 0},
        {"confirm twice is on again", options, &confirm, 1, "{Down}{Down}{Down}  ", 12, 36, "YES",
         1},
        {"a value other than 1 becomes 1", options, &confirm, 2, "{Down}{Down}{Down} ", 12, 36,
         "YES", 1},
        {"phone template override", options, &global_phone_override, 0, "{Down}{Down}{Down}{Down} ",
         13, 36, "YES", 1},
        {"hard page breaks", printer_setup, &hard_page_break, 1, "{Down}{Down}{Down}{Down}{Down} ",
         13, 41, "NO ", 0},
        {"envelopes: 7 shows YES and becomes 1", printer_setup, &envelope_capability, 7,
         "{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down} ", 16, 41, "YES", 1},
        {"split records", printer_setup, &split_records_over_pages, 0,
         "{Down}{Down}{Down}{Down}{Down}{Down}{Down} ", 15, 41, "YES", 1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // Must come before the start value is written, since it puts the settings back to their
        // defaults and would wipe that value out.
        next_case();
        *r.setting = r.start;
        type(r.keys);
        at_next_key([&] {
            EXPECT_EQ(text_at(r.col, r.screen_row, 3), r.shown);
            EXPECT_EQ(attr_at(r.col, r.screen_row), 0x78);
            EXPECT_EQ(wherex(), 1);
            EXPECT_EQ(wherey(), 1);
        });
        play("{Esc}", r.screen);
        // The cells and the variable are compared separately, so an editor that redraws the word
        // without storing the number, or the reverse, fails.
        EXPECT_EQ(*r.setting, r.value);
    }
}

TEST_F(editors_test, directories_need_a_drive_and_get_their_closing_backslash)
{
    // Exactly fills the 57-character entry field, so the added backslash makes the stored text one
    // longer than what can be typed.
    const std::string long_dir = "c:\\" + std::string(54, 'x');  // 57 characters
    struct row {
        const char* name;
        std::string keys;  // after Space on the item
        std::string stored;
    };
    // After a refusal the entry window stays open. In the row without a drive the first Enter is
    // turned down and the second answer is stored; the rows ending in Esc leave the window after
    // the refusal with the old directory intact.
    const row rows[] = {
        {"the backslash is added", "c:\\tools{Enter}", "c:\\tools\\"},
        {"a closing backslash is kept", "c:\\tools\\{Enter}", "c:\\tools\\"},
        {"no drive is refused", "tools\\{Enter}c:\\x{Enter}", "c:\\x\\"},
        {"a drive must be a letter", "1:\\x{Enter}{Esc}", "c:\\quillmar\\"},
        {"a drive the platform does not map is taken", "q:\\apps{Enter}", "q:\\apps\\"},
        {"a blank inside the program directory is refused", "c:\\my dir{Enter}{Esc}",
         "c:\\quillmar\\"},
        {"Esc keeps the directory", "c:\\other{Esc}", "c:\\quillmar\\"},
        {"57 characters grow to 58 with the backslash", long_dir + "{Enter}", long_dir + "\\"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        next_case();
        set_text(prog_dir, "c:\\quillmar\\", 57);
        // Settings are kept blank-filled to 57 characters, so short answers are padded before
        // comparing. The 58-character directory is taken as it is.
        std::string stored = r.stored.size() < 57 ? padded(r.stored, 57) : r.stored;
        // Space is typed apart from the rest so that the first check runs while the entry window
        // is open and still untouched. That window lies on top of the editor's, hence a pop_num of
        // 2, which falls back to 1 once the entry is over.
        type(" ");
        at_next_key([&] {
            EXPECT_EQ(text_at(11, 12, 57),
                      "Type in complete path for new directory, including drive.");
            EXPECT_EQ(text_at(1, 25, 12), " Esc Cancel ");
            EXPECT_EQ(pop_num, 2);
        });
        type(r.keys);
        at_next_key([&] {
            EXPECT_EQ(pop_num, 1);
            // The editor shows only the beginning of a directory; the full text is compared in the
            // variable after the editor has returned.
            EXPECT_EQ(text_at(36, 8, 33), stored.substr(0, 33));
            EXPECT_EQ(text_at(1, 25, 10), " Esc Menu ");
        });
        play("{Esc}", options);
        EXPECT_EQ(std::string(prog_dir), stored);
    }
}

TEST_F(editors_test, a_refused_directory_is_asked_for_again_blank)
{
    // The leading blank is the Space that opens the entry window and does not belong to the
    // answer.
    type(" tools\\{Enter}");
    at_next_key([&] {
        EXPECT_EQ(pop_num, 2);
        EXPECT_EQ(text_at(11, 13, 57), std::string(57, ' '));
        EXPECT_EQ(attr_at(11, 13), 0x0A);
    });
    // The first Esc gives up the refused entry, and Down and Space then open the data directory.
    // The blank inside "my data" is part of the name, which the program directory would not
    // accept.
    play("{Esc}{Down} d:\\my data{Enter}{Esc}", options);
    EXPECT_EQ(std::string(prog_dir), padded("c:\\quillmar\\", 57));
    EXPECT_EQ(std::string(data_dir), padded("d:\\my data\\", 57))
        << "a data directory may hold a blank";
}

TEST_F(editors_test, in_place_texts_take_only_what_their_setting_allows)
{
    struct row {
        const char* name;
        editor screen;
        const char* keys;
        char* setting;
        int col, screen_row;
        const char* stored;
    };
    // A refused text leaves the field open and blank, so "clients" after "my.dat" is a whole new
    // entry and not an addition. The stored texts carry their padding: "clients " fills 8
    // characters and "10001-2   " fills 10. The area code is blank by default, which is why
    // refusing "abc" and pressing Esc leaves three blanks.
    const row rows[] = {
        {"a family with a dot is refused", options, "{Down}{Down} my.dat{Enter}clients{Enter}",
         family, 36, 10, "clients "},
        {"a family with a blank is refused", options, "{Down}{Down} a b{Enter}{Esc}", family, 36,
         10, "contacts"},
        {"an empty family is refused", options, "{Down}{Down} {Enter}{Esc}", family, 36, 10,
         "contacts"},
        {"a family of the allowed signs", options, "{Down}{Down} w_2-$~!#{Enter}", family, 36, 10,
         "w_2-$~!#"},
        {"Esc shows the old family again", options, "{Down}{Down} work{Esc}", family, 36, 10,
         "contacts"},
        {"area codes 200 and 99 are refused, 201 taken", options,
         "{Down}{Down}{Down}{Down}{Down}{Down} 200{Enter}99{Enter}201{Enter}", default_area_code,
         36, 15, "201"},
        {"an area code that is no number is refused", options,
         "{Down}{Down}{Down}{Down}{Down}{Down} abc{Enter}{Esc}", default_area_code, 36, 15, "   "},
        {"the state in capitals", user_info, "{Down}{Down}{Down} ny{Enter}", user_state, 30, 14,
         "NY"},
        {"any zip", user_info, "{Down}{Down}{Down}{Down} 10001-2{Enter}", user_zip, 30, 15,
         "10001-2   "},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // Needed between rows, because the second one expects "contacts" although the first has
        // just stored "clients".
        next_case();
        type(r.keys);
        at_next_key([&] {
            // One text serves for the cells and for the variable. As it includes the padding, the
            // check also covers the cells after the last letter, where remains of an earlier entry
            // would show.
            const std::string shown(r.stored);
            EXPECT_EQ(text_at(r.col, r.screen_row, static_cast<int>(shown.size())), shown);
            EXPECT_EQ(attr_at(r.col, r.screen_row), 0x78);
            EXPECT_EQ(text_at(1, 25, 10), " Esc Menu ");
        });
        play("{Esc}", r.screen);
        EXPECT_EQ(std::string(r.setting), r.stored);
    }
}

TEST_F(editors_test, a_refused_family_comes_back_blank_under_the_cancel_legend)
{
    // No Esc follows the refused Enter, so the check sees the field still being edited: colour
    // 0x0A instead of the 0x78 of a value at rest. Of the two Escs below, the first leaves the
    // field and the second the editor.
    type("{Down}{Down} my.dat{Enter}");
    at_next_key([&] {
        EXPECT_EQ(text_at(36, 10, 8), std::string(8, ' '));
        EXPECT_EQ(attr_at(36, 10), 0x0A);
        EXPECT_EQ(text_at(1, 25, 12), " Esc Cancel ");
    });
    play("{Esc}{Esc}", options);
    EXPECT_EQ(std::string(family), "contacts");
}

TEST_F(editors_test, numbers_must_lie_in_their_range_and_are_never_0)
{
    struct row {
        const char* name;
        const char* keys;  // from the printer editor's first item
        int* setting;
        int screen_row;
        const char* shown;
        int value;
    };
    // The entry field is two characters wide, so the third digit of 100 is dropped and 10 is
    // stored. For "7x" the number is read up to the first character that is no digit, giving 7,
    // while the cells still show the text as typed. The margins tested at their limits take 1 or
    // 20 and refuse 0 or 21.
    const row rows[] = {
        {"lines per page 0 is refused, 72 taken", " 0{Enter}72{Enter}", &lines_per_page, 8, "72",
         72},
        {"lines per page 99, the most there is", " 99{Enter}", &lines_per_page, 8, "99", 99},
        {"three digits do not fit", " 100{Enter}", &lines_per_page, 8, "10", 10},
        {"text that is no number is refused", " ab{Enter}{Esc}", &lines_per_page, 8, "66 ", 66},
        {"the number the text begins with", " 7x{Enter}", &lines_per_page, 8, "7x", 7},
        {"left margin 0 and 21 are refused, 20 taken", "{Down} 0{Enter}21{Enter}20{Enter}",
         &left_margin, 9, "20", 20},
        {"Esc gives the old value back", "{Down}{Down} 1{Esc}", &right_margin, 10, "5 ", 5},
        {"top margin 1", "{Down}{Down}{Down} 1{Enter}", &top_margin, 11, "1 ", 1},
        {"bottom margin 21 refused", "{Down}{Down}{Down}{Down} 21{Enter}{Esc}", &bottom_margin, 12,
         "6 ", 6},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        next_case();
        type(r.keys);
        at_next_key([&] {
            const std::string shown(r.shown);
            EXPECT_EQ(text_at(41, r.screen_row, static_cast<int>(shown.size())), shown);
            EXPECT_EQ(attr_at(41, r.screen_row), 0x78);
            EXPECT_EQ(wherex(), 1);
            EXPECT_EQ(wherey(), 1);
        });
        play("{Esc}", printer_setup);
        EXPECT_EQ(*r.setting, r.value);
    }
}

TEST_F(editors_test, a_three_digit_value_of_a_patched_file_leaves_no_digit_behind)
{
    struct row {
        const char* name;
        const char* keys;
        const char* shown;  // four cells from column 32 of the printer window's first item
        int value;
    };
    // Four cells are compared to cover the old third digit and the cell after it: "50" must be
    // followed by two blanks and "7" by three. Esc has to bring back all of 120, although the
    // entry field holds two digits.
    const row rows[] = {
        {"a new value", "50{Enter}", "50  ", 50},
        {"a new value of one digit", "7{Enter}", "7   ", 7},
        {"Esc", "5{Esc}", "120 ", 120},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        next_case();
        // Written straight into the variable, because a value of three digits cannot be typed into
        // the field.
        lines_per_page = 120;
        type(" ");
        at_next_key([] { EXPECT_EQ(text_at(43, 8, 1), " ") << "no third digit beside the field"; });
        type(r.keys);
        at_next_key([&] { EXPECT_EQ(text_at(41, 8, 4), r.shown); });
        play("{Esc}", printer_setup);
        EXPECT_EQ(lines_per_page, r.value);
    }
}

TEST_F(editors_test, a_refused_number_is_asked_for_again_blank)
{
    type(" 0{Enter}");
    at_next_key([&] {
        EXPECT_EQ(text_at(41, 8, 2), "  ");
        EXPECT_EQ(attr_at(41, 8), 0x0A);
    });
    // The first Esc drops the entry and keeps 66, the second closes the editor.
    play("{Esc}{Esc}", printer_setup);
    EXPECT_EQ(lines_per_page, 66);
}

TEST_F(editors_test, return_address_texts_are_typed_in_their_own_windows)
{
    struct row {
        const char* name;
        const char* keys;
        char* setting;
        int width;
        int screen_row;
        const char* prompt;
        const char* stored;
    };
    // The city is stored as typed, in small letters, unlike the state. The width is that of the
    // setting, to which the stored text is padded.
    const row rows[] = {
        {"name", " Acme Supplies{Enter}", user_name, 50, 11,
         "Type in new name as it should appear on envelopes.", "Acme Supplies"},
        {"street", "{Down} 12 Main St{Enter}", user_street, 50, 12,
         "Type in new street as it is to print on envelopes.", "12 Main St"},
        {"city", "{Down}{Down} springfield{Enter}", user_city, 40, 13, "Type in new city.",
         "springfield"},
        {"Esc keeps the name", " Other{Esc}", user_name, 50, 11,
         "Type in new name as it should appear on envelopes.", "Old Name"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        next_case();
        set_text(user_name, "Old Name", 50);
        const std::string script = r.keys;
        // Splits the keys at the Space that opens the entry window. It is the first blank in the
        // row, since the Downs contain none: "{Down} 12 Main St{Enter}" gives "{Down} " and "12
        // Main St{Enter}", and the later blanks stay in the answer. A new row must therefore
        // contain that opening Space.
        std::size_t space = script.find(' ');
        type(script.substr(0, space + 1));
        at_next_key([&] {
            EXPECT_EQ(pop_num, 2);
            const std::string prompt(r.prompt);
            // The prompt is searched for across the whole screen row, so its column is left open
            // and only its presence in row 12 is tested.
            EXPECT_NE(text_at(1, 12, 80).find(prompt), std::string::npos);
            EXPECT_EQ(text_at(1, 25, 12), " Esc Cancel ");
        });
        type(script.substr(space + 1));
        at_next_key([&] {
            EXPECT_EQ(text_at(30, r.screen_row, 33), padded(r.stored, 33));
            EXPECT_EQ(text_at(1, 25, 10), " Esc Menu ");
        });
        play("{Esc}", user_info);
        EXPECT_EQ(std::string(r.setting), padded(r.stored, r.width));
    }
}

TEST_F(editors_test, an_edited_long_name_leaves_no_tail_of_the_old_one)
{
    // The old name fills all 40 visible cells, so after "Bo" the 38 cells behind it must have been
    // blanked. The clearing must not go too far either, so the frame at column 71 is read too.
    set_text(user_name, std::string(50, 'N'), 50);
    type(" Bo{Enter}");
    at_next_key([&] {
        EXPECT_EQ(text_at(30, 11, 40), padded("Bo", 40));
        EXPECT_EQ(cell_char(71, 11), 0xBA) << "the frame is untouched";
    });
    play("{Esc}", user_info);
}
}  // namespace
