// The date editor, driven by scripted keys: what it accepts, what it refuses, Backspace, the
// quick keys and help.
#include "quillmar/fields/date_entry.h"

#include <cstring>
#include <string>

#include "core/dates.h"
#include "field_fixture.h"
#include "quillmar/state.h"
#include "screen_fixture.h"

namespace {
constexpr int left = 11, top = 4;
constexpr int caller_help = 8;
constexpr int typing_attr = 0x0A;
constexpr const char* old_date = "05/06/95 Sat";

// The 13 bytes of a date field, with guard bytes behind.
struct date_buffer {
    char text[17];
    explicit date_buffer(const char* value)
    {
        std::memset(text, '#', sizeof text);
        std::memcpy(text, value, std::strlen(value) + 1);
    }
    std::string value() const { return text; }
    bool intact() const { return std::string(text + 13, 4) == "####"; }
};

struct date_row {
    const char* keys;
    int is_new;
    int result;         // -1: still waiting for a key
    const char* date;   // the field afterwards, up to its NUL
    const char* shown;  // the 12 cells afterwards
};

class date_entry_test : public screen_test {
protected:
    void SetUp() override
    {
        screen_test::SetUp();
        drive.make_default_layout();
        std::strcpy(help_file, drive.path("quillmar/quillmar.hlp").c_str());
        set_fixed_date({1999, 12, 30});
        get_today();
        help_scr = caller_help;
    }

    // The field shows its old date; the caller sets the typing colours and the cursor.
    int edit(char* date, const std::string& script, int is_new)
    {
        show_at(left, top, date, 0x78);
        set_attr(typing_attr);
        type_keys(keys, script);
        int result = -1;
        run_editor(
            keys, [&] { return enter_date(date, is_new); }, result);
        return result;
    }

    // Each row on a field that held the old date.
    template <std::size_t count>
    void check(const date_row (&rows)[count])
    {
        for (const date_row& r : rows) {
            SCOPED_TRACE(std::string("keys ") + r.keys + (r.is_new ? ", new" : ""));
            help_scr = caller_help;
            date_buffer date(old_date);
            EXPECT_EQ(edit(date.text, r.keys, r.is_new), r.result);
            EXPECT_EQ(date.value(), r.date);
            EXPECT_TRUE(date.intact());
            EXPECT_EQ(text_at(left, top, 12), r.shown);
            // The date page while it waits, the caller's page once it has returned.
            EXPECT_EQ(help_scr, r.result == -1 ? 15 : caller_help);
        }
    }
};

TEST_F(date_entry_test, typed_dates)
{
    const date_row rows[] = {
        {"7495", 0, 0, "07/04/95", "07/04/95    "},  // month and day padded at once
        {"1/595", 0, 0, "01/05/95", "01/05/95    "},
        {"1-595", 0, 0, "01/05/95", "01/05/95    "},
        {"1", 0, -1, old_date, "1           "},
        {"13", 0, -1, old_date, "1           "},  // no 13th month
        {"132595", 0, 0, "12/05/95", "12/05/95    "},
        {"1012", 0, -1, old_date, "10/12/      "},
        {"0", 0, -1, old_date, "0           "},
        {"0/", 0, -1, old_date, "0           "},  // "0" takes no separator
        {"00", 0, -1, old_date, "0           "},
        {"0/51195", 0, 0, "05/11/95", "05/11/95    "},
        {"0230", 0, -1, old_date, "02/03/0     "},  // February: "3" is the 3rd
        {"02396", 0, 0, "02/03/96", "02/03/96    "},
        {"022", 0, -1, old_date, "02/2        "},
        {"0229", 0, -1, old_date, "02/29/      "},
        {"02299", 0, -1, old_date, "02/29/9     "},
        {"022995", 0, -1, old_date, "02/29/9     "},  // 95 has no 29 February
        {"0229956", 0, 0, "02/29/96", "02/29/96    "},
        {"022900", 0, 0, "02/29/00", "02/29/00    "},  // 00 is a leap year
        {"022895", 0, 0, "02/28/95", "02/28/95    "},
        {"0431", 0, -1, old_date, "04/3        "},  // April has 30 days
        {"0430", 0, -1, old_date, "04/30/      "},
        {"043/", 0, -1, old_date, "04/03/      "},
        {"043/95", 0, 0, "04/03/95", "04/03/95    "},
        {"013195", 0, 0, "01/31/95", "01/31/95    "},
        {"0132", 0, -1, old_date, "01/3        "},
        {"054", 0, -1, old_date, "05/04/      "},  // a digit above the tens digit of 31
        {"050", 0, -1, old_date, "05/0        "},
        {"0500", 0, -1, old_date, "05/0        "},  // no day 00
        {"050/", 0, -1, old_date, "05/0        "},
        {"0505", 0, -1, old_date, "05/05/      "},
        {"0512/99", 0, 0, "05/12/99", "05/12/99    "},
        {"051/99", 0, 0, "05/01/99", "05/01/99    "},
        {"0519/", 0, -1, old_date, "05/19/      "},          // no separator in the year
        {"07{Enter}495", 0, 0, "07/04/95", "07/04/95    "},  // enter mid-date is ignored
        {"x7495", 0, 0, "07/04/95", "07/04/95    "},
        {"x{Tab}{Alt3}{Enter}7495", 0, 0, "07/04/95", "07/04/95    "},
        {"0{Alt3}{Tab}5", 0, -1, old_date, "05/         "},
        {"{Right}{F2}7495", 0, 0, "07/04/95", "07/04/95    "},
    };
    check(rows);
}

TEST_F(date_entry_test, backspace)
{
    const date_row rows[] = {
        // Second month digit: back to the first key, where the quick keys work again.
        {"0{BS}", 0, -1, old_date, "            "},
        {"1{BS}{Tab}", 0, 0, "12/30/99 Thu", "            "},
        {"0{BS}{Enter}", 1, 0, "        ", "            "},
        {"0{BS}{Enter}", 0, 0, old_date, "            "},
        // First day digit of months 10 to 12: back to the second month digit.
        {"12{BS}", 0, -1, old_date, "1           "},
        {"12{BS}10195", 0, 0, "11/01/95", "11/01/95    "},
        {"12{BS}{Tab}", 0, -1, old_date, "1           "},
        // ... of other months: the whole month goes and the editor starts over.
        {"05{BS}", 0, -1, old_date, "            "},
        {"05{BS}{Tab}", 0, 0, "12/30/99 Thu", "            "},
        {"01{BS}{Alt1}", 0, 0, "12/31/99", "            "},
        {"1/{BS}", 0, -1, old_date, "            "},
        {"7{BS}{Enter}", 1, 0, "        ", "            "},
        // Second day digit: the first one goes.
        {"013{BS}", 0, -1, old_date, "01/         "},
        {"013{BS}2895", 0, 0, "01/28/95", "01/28/95    "},
        // First year digit after a day of two digits: back to the second, same limits.
        {"0131{BS}", 0, -1, old_date, "01/3        "},
        {"0131{BS}5", 0, -1, old_date, "01/3        "},
        {"0131{BS}095", 0, 0, "01/30/95", "01/30/95    "},
        {"0229{BS}", 0, -1, old_date, "02/2        "},
        {"0229{BS}9", 0, -1, old_date, "02/29/      "},
        // ... after a day completed by one digit: the whole day goes.
        {"054{BS}", 0, -1, old_date, "05/         "},
        {"054{BS}1295", 0, 0, "05/12/95", "05/12/95    "},
        {"013/{BS}", 0, -1, old_date, "01/         "},
        {"013/{BS}2595", 0, 0, "01/25/95", "01/25/95    "},
        // Second year digit: the first one goes.
        {"01319{BS}", 0, -1, old_date, "01/31/      "},
        {"01319{BS}45", 0, 0, "01/31/45", "01/31/45    "},
        // First month digit once the quick keys are gone: nothing to remove.
        {"x{BS}7495", 0, 0, "07/04/95", "07/04/95    "},
    };
    check(rows);
}

TEST_F(date_entry_test, first_key)
{
    const date_row rows[] = {
        {"{Enter}", 1, 0, "        ", old_date},  // nothing is drawn
        {"{Enter}", 0, 0, old_date, old_date},
        {"{Tab}", 0, 0, "12/30/99 Thu", "            "},
        {"{Alt0}", 1, 0, "12/30/99 Thu", "            "},
        {"{Alt1}", 0, 0, "12/31/99", "            "},
        {"{Alt3}", 0, 0, "01/02/00", "            "},  // across the end of the year
        {"{Alt9}", 0, 0, "01/08/00", "            "},
        {"{Esc}", 0, 1, old_date, "            "},
        {"7{Esc}", 1, 1, old_date, "07/         "},
        {"0229{Esc}", 0, 1, old_date, "02/29/      "},
        {"x", 0, -1, old_date, "            "},
        {"x{Enter}", 1, -1, old_date, "            "},  // the first key has been used
        {"{BS}", 0, -1, old_date, "            "},
        // F1 first: help, nothing blanked, and the next key is still a first key.
        {"{F1}{Esc}", 0, -1, old_date, old_date},
        {"{F1}{Esc}{Enter}", 1, 0, "        ", old_date},
        {"{F1}{Esc}{Tab}", 0, 0, "12/30/99 Thu", "            "},
        // F1 twice: the field is blanked and typing must start.
        {"{F1}{Esc}{F1}{Esc}", 0, -1, old_date, "            "},
        {"{F1}{Esc}{F1}{Esc}{Tab}{Enter}7495", 0, 0, "07/04/95", "07/04/95    "},
        // F1 while typing changes nothing.
        {"07{F1}{Esc}495", 0, 0, "07/04/95", "07/04/95    "},
    };
    check(rows);
}

TEST_F(date_entry_test, tab_gives_today_with_its_weekday)
{
    set_fixed_date({1994, 3, 5});
    get_today();
    date_buffer date(old_date);
    EXPECT_EQ(edit(date.text, "{Tab}", 0), 0);
    EXPECT_STREQ(date.text, "03/05/94 Sat");
}

TEST_F(date_entry_test, echoes_in_the_callers_colours_with_the_cursor_after_the_typed_part)
{
    struct row {
        const char* keys;
        int cursor;  // from the field's first cell
    };
    const row rows[] = {{"", 0},    {"x", 0},    {"1", 1},     {"7", 3},         {"12", 3},
                        {"122", 4}, {"1225", 6}, {"12259", 7}, {"12259{BS}", 6}, {"12{BS}", 1}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.keys);
        date_buffer date(old_date);
        EXPECT_EQ(edit(date.text, r.keys, 0), -1);
        EXPECT_EQ(wherex(), left + r.cursor);
        EXPECT_EQ(wherey(), top);
        if (r.keys[0] != '\0') {
            for (int col = left; col < left + 12; ++col)
                EXPECT_EQ(attr_at(col, top), typing_attr) << "column " << col;
        }
    }
}

TEST_F(date_entry_test, help_is_the_date_page_while_it_runs)
{
    date_buffer date(old_date);
    type_keys(keys, "07");
    keys.ext(scan::f1);
    keys.then([&] {
        EXPECT_EQ(help_scr, 15);
        EXPECT_EQ(text_at(1, 25, 15), " Esc Exit Help ");
    });
    EXPECT_EQ(edit(date.text, "{Esc}495", 0), 0);
    EXPECT_EQ(help_scr, caller_help);
    EXPECT_STREQ(date.text, "07/04/95");
}
}  // namespace
