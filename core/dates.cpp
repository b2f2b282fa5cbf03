#include "core/dates.h"

#include <cstring>

#include "platform/clock.h"

char today[16] = {};

namespace {

constexpr int base_year = 1994;  // 1 January 1994 was a Saturday
constexpr char weekday_names[7][4] = {"Sat", "Sun", "Mon", "Tue", "Wed", "Thu", "Fri"};
constexpr uint32_t days_before_month[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
constexpr int month_length[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Every year from 1994 to 2093 divisible by 4 is a leap year (2000 included),
// so the two-digit year alone decides.
bool is_leap(int yr) { return yr % 4 == 0; }

bool is_two_digit(int yr) { return yr >= 0 && yr <= 99; }

// Characters are taken as signed whatever the platform's char is: that keeps
// every number that is not two digits below 1994 (at most 869), which
// full_year relies on to sort such dates first.
int16_t two_chars(const char* p)
{
    int hi = static_cast<signed char>(p[0]) - '0';
    int lo = static_cast<signed char>(p[1]) - '0';
    return static_cast<int16_t>(hi * 10 + lo);
}

void put_two_digits(char* p, int value)
{
    p[0] = static_cast<char>('0' + value / 10);
    p[1] = static_cast<char>('0' + value % 10);
}

void put_date(char* date, int month, int day, int yr)
{
    put_two_digits(date, month);
    date[2] = '/';
    put_two_digits(date + 3, day);
    date[5] = '/';
    put_two_digits(date + 6, yr);
    date[8] = '\0';
}

int days_in_month(int month, int yr)
{
    if (month == 2 && is_leap(yr))
        return 29;
    // today always holds a real date; the fallback only keeps a damaged one
    // from indexing outside the table.
    if (month < 1 || month > 12)
        return 31;
    return month_length[month - 1];
}

}  // namespace

void get_today()
{
    dos_date now = system_date();
    put_date(today, now.month, now.day, now.year % 100);
    cat_day(today);
}

void parse_date(const char* date, int16_t* month, int16_t* day, int16_t* yr)
{
    *month = two_chars(date);
    *day = two_chars(date + 3);
    *yr = two_chars(date + 6);
}

int full_year(int16_t yr)
{
    if (!is_two_digit(yr))
        return yr;
    return yr >= base_year % 100 ? 1900 + yr : 2000 + yr;
}

int16_t cmp_date(const char* a, const char* b)
{
    int16_t a_month, a_day, a_yr;
    int16_t b_month, b_day, b_yr;
    parse_date(a, &a_month, &a_day, &a_yr);
    parse_date(b, &b_month, &b_day, &b_yr);

    int a_key[3] = {full_year(a_yr), a_month, a_day};
    int b_key[3] = {full_year(b_yr), b_month, b_day};
    for (int i = 0; i < 3; ++i) {
        if (a_key[i] < b_key[i])
            return -1;
        if (a_key[i] > b_key[i])
            return 1;
    }
    return 0;
}

void what_day(const char* date, char* day_name)
{
    int16_t month, day, yr;
    parse_date(date, &month, &day, &yr);
    if (!is_two_digit(yr)) {
        std::memcpy(day_name, "ERR", 4);
        return;
    }

    // Kept unsigned: a garbage day below 1 wraps instead of going negative,
    // so the remainder is always a valid index into the names.
    uint32_t count = 0;
    int year = full_year(yr);
    for (int y = base_year; y < year; ++y)
        count += is_leap(y) ? 366 : 365;
    if (month >= 1 && month <= 12)
        count += days_before_month[month - 1];
    if (is_leap(yr) && month > 2)
        count += 1;
    count += static_cast<uint32_t>(day - 1);

    std::memcpy(day_name, weekday_names[count % 7], 4);
}

void cat_day(char* date)
{
    char name[4];
    what_day(date, name);
    if (name[0] == 'E')
        std::memcpy(name, "   ", 4);
    date[8] = ' ';
    std::memcpy(date + 9, name, 4);
}

void add_day(char* date, int num)
{
    int16_t month16, day16, yr16;
    parse_date(today, &month16, &day16, &yr16);
    int month = month16, day = day16, yr = yr16;

    for (int i = 0; i < num; ++i) {
        if (++day > days_in_month(month, yr)) {
            day = 1;
            ++month;
        }
        if (month > 12) {
            month = 1;
            ++yr;
        }
        if (yr > 99)
            yr = 0;
    }
    put_date(date, month, day, yr);
}
