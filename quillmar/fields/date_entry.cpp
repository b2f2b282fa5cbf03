/*
 * Reads a date one key at a time as a small state machine, so that an impossible date cannot be
 * typed to its end. enter_date loops over the keys: first_key handles the shortcuts while nothing
 * is typed, and typing_key takes over afterwards, advancing the stage as characters join `typed`.
 * Backspace can lead back to the first stage, where the shortcuts work again. The caller's `date`
 * is written only on the way to being accepted, which is why Esc can leave it untouched.
 */
#include "quillmar/fields/date_entry.h"

#include <cstring>

#include "core/dates.h"
#include "fields/field_editor.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "quillmar/help.h"
#include "quillmar/state.h"

namespace {
constexpr int date_help = 15;
constexpr int field_cells = 12;
constexpr int date_length = 8;

// February has 29 days while typing; the year, typed last, decides whether the 29th stands.
constexpr int month_length[13] = {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Which character is expected next. The stage and `length` move together, so code that changes one
// must keep the other in step.
enum class stage {
    first_key,  // nothing typed: Enter, Tab and the Alt keys still work
    month_first,
    month_after_0,  // "0" typed: 1 .. 9 follows
    month_after_1,  // "1" typed: 0 .. 2 follows, or "/" for January
    day_first,
    day_second,
    year_first,
    year_second,
};

enum class outcome { waiting, accepted, cancelled };

bool is_digit(int code) { return code >= '0' && code <= '9'; }
bool is_separator(int code) { return code == '/' || code == '-'; }
bool is_extended(field_key key, int scan_code) { return key.code == 0 && key.scan == scan_code; }

struct date_typing {
    char* date;
    int is_new;
    int x, y;  // the field's first cell
    char typed[date_length + 1];
    int length = 0;  // characters of `typed` shown, separators included
    stage at = stage::first_key;
    bool help_once = false;              // F1 was the first key: the next one is still a first key
    char day_low = '0', day_high = '9';  // what the second day digit may be
    bool day_padded = false;             // the day was completed by a single digit

    int month() const { return (typed[0] - '0') * 10 + typed[1] - '0'; }
    int day() const { return (typed[3] - '0') * 10 + typed[4] - '0'; }

    void draw() const
    {
        draw_cells(x, y, typed, length, static_cast<unsigned char>(current_attr()));
        gotoxy(x + length, y);
    }
    // The stages limit the total to the 8 characters of MM/DD/YY, which is the room `typed` has
    // before its NUL.
    void append(const char* characters)
    {
        for (; *characters != '\0'; ++characters)
            typed[length++] = *characters;
        draw();
    }
    // Blanks the cells from `keep` on and forgets what they held.
    void cut_to(int keep)
    {
        char blanks[date_length];
        std::memset(blanks, ' ', sizeof blanks);
        draw_cells(x + keep, y, blanks, length - keep, static_cast<unsigned char>(current_attr()));
        length = keep;
        gotoxy(x + length, y);
    }
    void blank_field()
    {
        char blanks[field_cells];
        std::memset(blanks, ' ', sizeof blanks);
        draw_cells(x, y, blanks, field_cells, static_cast<unsigned char>(current_attr()));
        gotoxy(x, y);
    }
    void restart()
    {
        at = stage::first_key;
        help_once = false;
    }
};

// A first digit of 2 to 9 can begin no two-digit month, so 4 becomes 04/ at once; January arrives
// here after 1 and a separator.
void pad_month(date_typing& t, char digit)
{
    const char month[] = {'0', digit, '/', '\0'};
    t.append(month);
    t.at = stage::day_first;
}

// The month limits the first digit. In April (30 days) a 4 exceeds the tens digit 3 and becomes
// 04/, a 3 allows only 0 next, and a 0 allows 1 to 9, since there is no day 00. In February a 3
// already becomes 03/.
void first_day_digit(date_typing& t, char digit)
{
    int longest = month_length[t.month()];
    char tens = static_cast<char>('0' + longest / 10);
    if (digit > tens) {
        const char day[] = {'0', digit, '/', '\0'};
        t.append(day);
        t.day_padded = true;
        t.at = stage::year_first;
        return;
    }
    const char shown[] = {digit, '\0'};
    t.append(shown);
    t.day_low = digit == '0' ? '1' : '0';
    t.day_high = digit == tens ? static_cast<char>('0' + longest % 10) : '9';
    t.at = stage::day_second;
}

outcome complete(date_typing& t, char digit)
{
    int year = (t.typed[6] - '0') * 10 + digit - '0';
    // The refused digit is neither shown nor stored, and the field waits for another: 02/29/2
    // takes 0, 4 or 8 but not 3. Year 00 passes the test as a leap year.
    if (t.month() == 2 && t.day() == 29 && year % 4 != 0)
        return outcome::waiting;
    const char shown[] = {digit, '\0'};
    t.append(shown);
    std::memcpy(t.date, t.typed, date_length);
    t.date[date_length] = '\0';
    return outcome::accepted;
}

void backspace(date_typing& t)
{
    switch (t.at) {
    case stage::month_after_0:
    case stage::month_after_1:
        t.cut_to(0);
        t.restart();
        break;
    case stage::day_first:
        // Months 10 to 12 keep their 1, so 12/ goes back to 1. Months 01 to 09 are dropped whole,
        // because the 0 may have been padding, and the shortcuts work again.
        if (t.month() >= 10) {
            t.cut_to(1);
            t.at = stage::month_after_1;
        } else {
            t.cut_to(0);
            t.restart();
        }
        break;
    case stage::day_second:
        t.cut_to(3);
        t.at = stage::day_first;
        break;
    case stage::year_first:
        // A padded day had one typed digit, so one Backspace removes all of it: 03/05/ goes back
        // to 03/, whereas a fully typed 03/15/ goes back to 03/1, with day_low and day_high still
        // as that 1 set them.
        if (t.day_padded) {
            t.cut_to(3);
            t.at = stage::day_first;
        } else {
            t.cut_to(4);
            t.at = stage::day_second;
        }
        break;
    case stage::year_second:
        t.cut_to(6);
        t.at = stage::year_first;
        break;
    default: break;
    }
}

// A key once something is typed, or once the first key was one the quick keys do not know.
outcome typing_key(date_typing& t, field_key key)
{
    int code = key.code;
    if (code == key_esc)
        return outcome::cancelled;
    if (is_extended(key, scan::f1)) {
        help();
        return outcome::waiting;
    }
    if (code == key_backspace) {
        backspace(t);
        return outcome::waiting;
    }
    char ch = static_cast<char>(code);
    switch (t.at) {
    case stage::month_first:
        if (ch == '0' || ch == '1') {
            const char shown[] = {ch, '\0'};
            t.append(shown);
            t.at = ch == '0' ? stage::month_after_0 : stage::month_after_1;
        } else if (is_digit(code)) {
            pad_month(t, ch);
        }
        break;
    case stage::month_after_0:
        if (ch >= '1' && ch <= '9') {
            const char rest[] = {ch, '/', '\0'};
            t.append(rest);
            t.at = stage::day_first;
        }
        break;
    case stage::month_after_1:
        if (ch >= '0' && ch <= '2') {
            const char rest[] = {ch, '/', '\0'};
            t.append(rest);
            t.at = stage::day_first;
        } else if (is_separator(code)) {
            t.length = 0;
            pad_month(t, '1');
        }
        break;
    case stage::day_first:
        if (is_digit(code))
            first_day_digit(t, ch);
        break;
    case stage::day_second:
        if (ch >= t.day_low && ch <= t.day_high && is_digit(code)) {
            const char rest[] = {ch, '/', '\0'};
            t.append(rest);
            t.day_padded = false;
            t.at = stage::year_first;
        } else if (is_separator(code) && t.typed[3] != '0') {
            // The length goes back to 3 so that 02/ replaces the lone 2. A lone 0 does not get
            // here, as it would give day 00.
            const char first = t.typed[3];
            t.length = 3;
            const char day[] = {'0', first, '/', '\0'};
            t.append(day);
            t.day_padded = true;
            t.at = stage::year_first;
        }
        break;
    case stage::year_first:
        if (is_digit(code)) {
            const char shown[] = {ch, '\0'};
            t.append(shown);
            t.at = stage::year_second;
        }
        break;
    case stage::year_second:
        if (is_digit(code))
            return complete(t, ch);
        break;
    case stage::first_key: break;
    }
    return outcome::waiting;
}

outcome first_key(date_typing& t, field_key key)
{
    if (is_extended(key, scan::f1)) {
        // A second F1 in a row ends the shortcut stage, though the help still opens.
        if (t.help_once) {
            t.blank_field();
            t.at = stage::month_first;
        }
        t.help_once = true;
        help();
        return outcome::waiting;
    }
    if (key.code == key_enter) {
        // Enter leaves an existing date as it is; the blanks are only for a new field.
        if (t.is_new == 1) {
            std::memset(t.date, ' ', date_length);
            t.date[date_length] = '\0';
        }
        return outcome::accepted;
    }
    // From here on the old text is gone from the screen, whichever key was pressed, while `date`
    // still holds it.
    t.blank_field();
    if (key.code == key_tab || is_extended(key, scan::alt_0)) {
        std::memcpy(t.date, today, 13);
        return outcome::accepted;
    }
    if (key.code == 0 && key.scan >= scan::alt_1 && key.scan < scan::alt_1 + 9) {
        add_day(t.date, key.scan - scan::alt_1 + 1);
        return outcome::accepted;
    }
    // The stage is set first because typing_key acts on it: a digit is then read as the month.
    // Other characters are dropped, but the shortcuts are over.
    t.at = stage::month_first;
    if (key.code == key_esc || is_digit(key.code))
        return typing_key(t, key);
    return outcome::waiting;
}
}  // namespace

int16_t enter_date(char* date, int is_new)
{
    int caller_help = help_scr;
    help_scr = date_help;
    date_typing t{date, is_new, wherex(), wherey(), {}};
    std::memset(t.typed, ' ', sizeof t.typed);
    t.typed[date_length] = '\0';
    outcome result = outcome::waiting;
    while (result == outcome::waiting) {
        field_key key = read_field_key();
        result = t.at == stage::first_key ? first_key(t, key) : typing_key(t, key);
    }
    // Both outcomes pass here, so the caller gets its help page back after Esc too.
    help_scr = caller_help;
    return result == outcome::cancelled ? 1 : 0;
}
