/*
 * Checks date routines that work on "MM/DD/YY" text, optionally followed by a space and a
 * three-letter weekday, twelve characters in all. Most tests run a table of rows covering the edge
 * cases, and three of them also walk the days from 1994 to 2093 and compare against std::chrono.
 * The global buffer today is shared state: add_day reads its starting date from it and get_today
 * writes it, so a test sets its contents before the call. Guard bytes behind the twelve-character
 * fields reveal writes that run too far.
 */
#include "core/dates.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/clock.h"

namespace {

namespace chr = std::chrono;

// A 13-byte date field with three guard bytes behind it, so a routine that
// writes past the NUL at position 12 shows up.
struct date_field {
    char text[16];

    // The value may be at most 12 characters, or its own copy would overwrite the guard. A shorter
    // one leaves '#' after its NUL: "05/06/95" ends at index 8 and indexes 9 to 12 hold '#', so a
    // routine that lengthens the text has to write a new NUL itself.
    explicit date_field(const char* value)
    {
        std::memset(text, '#', sizeof text);
        std::memcpy(text, value, std::strlen(value) + 1);
    }

    bool guard_intact() const { return std::memcmp(text + 13, "###", 3) == 0; }
};

// Copies without a length check, so the value and its NUL must fit in today. Clearing first keeps
// the tail of an earlier, longer date from staying behind a shorter one.
void set_today_text(const char* value)
{
    std::memset(today, 0, sizeof today);
    std::memcpy(today, value, std::strlen(value) + 1);
}

// Four bytes are the three letters and a NUL. The return makes a std::string from them before the
// local buffer goes away.
std::string weekday_of(const char* date)
{
    char name[4];
    what_day(date, name);
    return name;
}

// The century is dropped by the remainder, so 01/01/2094 gives "01/01/94", the same text as
// 01/01/1994. The add_day test relies on this when it steps past the end of 2093.
std::string text_of(chr::year_month_day ymd)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02u/%02u/%02d", static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()), static_cast<int>(ymd.year()) % 100);
    return buf;
}

// Sunday comes first because chrono's c_encoding() numbers the weekdays from 0 for Sunday.
constexpr const char* gregorian_names[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

}  // namespace

TEST(what_day, names_the_weekday_or_err)
{
    struct row {
        const char* date;
        const char* name;
    };
    // The ERR rows share a year outside 0 to 99. By plain character arithmetic blanks give -16 *
    // 10 - 16 = -176, "ab" gives 49 * 10 + 50 = 540, and "-1" gives -3 * 10 + 1 = -29.
    const row rows[] = {
        {"01/01/94", "Sat"},     {"12/31/99", "Fri"},
        {"02/29/96", "Thu"},                           // leap day counted only after February
        {"03/01/96", "Fri"},     {"01/01/00", "Sat"},  // 2000, not a year before 1994
        {"03/01/00", "Wed"},                           // 2000 is a leap year
        {"01/01/01", "Mon"},     {"12/22/26", "Tue"},
        {"12/31/93", "Thu"},      // 2093, the last year of the range
        {"05/06/95 Mon", "Sat"},  // a stale weekday is ignored
        {"            ", "ERR"}, {"01/01/ab", "ERR"},
        {"01/01/-1", "ERR"},  // -29
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.date);
        EXPECT_EQ(weekday_of(r.date), r.name);
    }
}

// Independent check against the Gregorian calendar for every day of the
// range, which catches slips in the month table and the leap-year count.
TEST(what_day, agrees_with_gregorian_calendar_1994_to_2093)
{
    const chr::sys_days first = chr::year{1994} / 1 / 1;
    const chr::sys_days last = chr::year{2093} / 12 / 31;
    // Both ends are included, which makes 36525 days: 100 years with 25 leap days, 2000 among
    // them. ASSERT ends the walk at the first wrong day instead of reporting thousands.
    for (chr::sys_days d = first; d <= last; d += chr::days{1}) {
        std::string text = text_of(d);
        ASSERT_EQ(weekday_of(text.c_str()), gregorian_names[chr::weekday{d}.c_encoding()]) << text;
    }
}

TEST(cat_day, fills_positions_8_to_12_only)
{
    struct row {
        const char* date;
        const char* result;
    };
    const row rows[] = {
        {"05/06/95", "05/06/95 Sat"},     {"01/01/00", "01/01/00 Sat"},
        {"12/22/26 Mon", "12/22/26 Tue"},  // an old weekday is replaced
        {"        ", "            "},      // blank date stays blank
        {"01/01/ab", "01/01/ab    "},      // no weekday for a garbage year
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.date);
        // A new field for each row restores the guard bytes and the filler, so one row's result
        // cannot hide a missing write in the next.
        date_field field(r.date);
        cat_day(field.text);
        EXPECT_STREQ(field.text, r.result);
        EXPECT_TRUE(field.guard_intact());
    }
}

TEST(parse_date, takes_character_arithmetic_without_checks)
{
    struct row {
        const char* date;
        int16_t month, day, yr;
    };
    // Each number is (first - '0') * 10 + (second - '0') with no test for digits. In the last row
    // "1a" is 10 + 49 = 59, "0 " is 0 - 16 = -16, and byte E9, which is -23 as a signed char,
    // gives -71 * 10 - 71 = -781.
    const row rows[] = {
        {"12/31/99 Fri", 12, 31, 99},
        {"            ", -176, -176, -176},
        {"1a/0 /\xE9\xE9", 59, -16, -781},  // high bytes are negative characters
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.date);
        int16_t month = 0, day = 0, yr = 0;
        parse_date(r.date, &month, &day, &yr);
        EXPECT_EQ(month, r.month);
        EXPECT_EQ(day, r.day);
        EXPECT_EQ(yr, r.yr);
    }
}

TEST(full_year, splits_the_century_at_94)
{
    struct row {
        int16_t yr;
        int full;
    };
    // 93 and 94 are the two sides of the split. Values outside 0 to 99 must come back unchanged,
    // because that puts blank and garbage years below 1994 when dates are compared.
    const row rows[] = {
        {94, 1994}, {99, 1999},   {0, 2000},
        {93, 2093}, {-176, -176}, {100, 100},  // not two digits: kept as they are
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.yr);
        EXPECT_EQ(full_year(r.yr), r.full);
    }
}

TEST(cmp_date, orders_by_full_year_then_month_then_day)
{
    struct row {
        const char* a;
        const char* b;
        int16_t result;
    };
    const row rows[] = {
        {"05/06/95 Sat", "05/06/95 Mon", 0},  // weekday plays no part
        {"01/01/00", "12/31/99 Fri", 1},      // across the century
        {"12/31/99", "01/01/26", -1},
        {"12/31/93", "01/01/94", 1},  // 2093 after 1994
        {"12/31/93", "01/01/00", 1},
        {"01/02/95", "02/01/95", -1},  // month outranks day
        {"02/01/95", "01/31/96", -1},  // year outranks month
        {"03/04/95", "03/05/95", -1},
        {"            ", "01/01/94 Sat", -1},  // blank before every real date
        {"            ", "12/31/93 Thu", -1},
        {"            ", "            ", 0},
        {"01/01/\xE9\xE9", "01/01/94", -1},  // garbage year sorts first too
        {"01/01/ab", "01/01/94", -1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.a) + " vs " + r.b);
        EXPECT_EQ(cmp_date(r.a, r.b), r.result);
        // Swapping the arguments must flip the sign, so every row tests both directions and a tie
        // must stay 0.
        EXPECT_EQ(cmp_date(r.b, r.a), -r.result);
    }
}

TEST(cmp_date, each_day_is_later_than_the_one_before_1994_to_2093)
{
    const chr::sys_days first = chr::year{1994} / 1 / 1;
    const chr::sys_days last = chr::year{2093} / 12 / 31;
    std::string before = text_of(first);
    for (chr::sys_days d = first + chr::days{1}; d <= last; d += chr::days{1}) {
        std::string text = text_of(d);
        // Only neighbouring days are compared, which takes in every month end and the step from
        // 12/31/99 to 01/01/00, where the two-digit year falls from 99 to 0.
        ASSERT_EQ(cmp_date(before.c_str(), text.c_str()), -1) << before << " vs " << text;
        before = text;
    }
}

TEST(add_day, steps_today_forward)
{
    struct row {
        const char* today_text;
        int num;
        const char* result;
    };
    const row rows[] = {
        {"02/28/95 Tue", 1, "03/01/95"}, {"02/28/96 Wed", 1, "02/29/96"},
        {"02/28/00 Mon", 1, "02/29/00"},  // 00 is a leap year
        {"02/28/95 Tue", 9, "03/09/95"}, {"04/30/95 Sun", 1, "05/01/95"},
        {"01/31/95 Tue", 1, "02/01/95"}, {"12/30/99 Thu", 3, "01/02/00"},  // year 99 steps on to 00
        {"12/31/93 Thu", 1, "01/01/94"}, {"05/06/95 Sat", 1, "05/07/95"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.today_text) + " + " + std::to_string(r.num));
        set_today_text(r.today_text);
        // The field starts out full, so the eight-character result only compares equal if add_day
        // puts its own NUL at position 8.
        date_field field("xxxxxxxxxxxx");
        add_day(field.text, r.num);
        EXPECT_STREQ(field.text, r.result);
        EXPECT_STREQ(today, r.today_text);  // today itself is left alone
        EXPECT_TRUE(field.guard_intact());
    }
}

TEST(add_day, agrees_with_gregorian_calendar_for_1_to_9_days)
{
    const chr::sys_days first = chr::year{1994} / 1 / 1;
    const chr::sys_days last = chr::year{2093} / 12 / 31;
    for (chr::sys_days d = first; d <= last; d += chr::days{1}) {
        std::string start = text_of(d);
        set_today_text(start.c_str());
        for (int num = 1; num <= 9; ++num) {
            // Exactly eight characters and a NUL: add_day must not need room for a weekday in its
            // output.
            char out[9];
            add_day(out, num);
            // The last starting days run over into 2094, where both sides show year 94. From
            // 12/31/93, one day on is "01/01/94".
            ASSERT_EQ(std::string(out), text_of(d + chr::days{num})) << start << " + " << num;
        }
    }
}

// The fixed date outlives the test body, so it is cleared in TearDown, which also runs after a
// failed check. Otherwise later tests in the same program would still see the last row's date.
class get_today_test : public ::testing::Test {
protected:
    void TearDown() override { clear_fixed_date(); }
};

TEST_F(get_today_test, writes_the_system_date_with_its_weekday)
{
    struct row {
        dos_date date;
        const char* text;
    };
    const row rows[] = {
        {{1994, 3, 5}, "03/05/94 Sat"},   {{2000, 1, 1}, "01/01/00 Sat"},
        {{2009, 10, 7}, "10/07/09 Wed"},  {{2026, 12, 22}, "12/22/26 Tue"},
        {{2093, 12, 31}, "12/31/93 Thu"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        // With no zero byte left in the buffer, the text only ends correctly if get_today writes
        // the NUL at position 12, and bytes 13 to 15 show whether it wrote beyond that.
        std::memset(today, '#', sizeof today);
        set_fixed_date(r.date);
        get_today();
        EXPECT_STREQ(today, r.text);
        EXPECT_EQ(std::string(today + 13, 3), "###");
    }
}
