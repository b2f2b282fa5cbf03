// Date text and calendar arithmetic.
//
// A date text is "MM/DD/YY Www" and a NUL: 12 characters in a 13-byte field.
// Positions 8-12 hold a blank, the weekday name and the NUL; a date without a
// weekday yet (fresh from the date editor or add_day) ends with the NUL at 8.
// A blank date is all blanks. Two-digit years YY >= 94 are 19YY, the rest
// 20YY, so the texts cover 1994 to 2093.
#pragma once

#include <cstdint>

// Today's date text, set once at start-up by get_today. 13 bytes are used;
// 16 leave room for the checker program's larger copy.
extern char today[16];

// Writes the system date into today, weekday included.
void get_today();

// The numbers at positions 0-1, 3-4 and 6-7, each (c1 - '0') * 10 + (c2 - '0')
// on signed character codes. Nothing is checked: two blanks give -176, other
// non-digits give other numbers, mostly outside 0-99.
void parse_date(const char* date, int16_t* month, int16_t* day, int16_t* yr);

// The calendar year of a parsed two-digit year (94 -> 1994, 93 -> 2093).
// A number outside 0-99 is returned as it is; it is always below 1994, so
// blank and garbage dates sort before every real date.
int full_year(int16_t yr);

// -1 when a is earlier than b, 1 when later, 0 on the same day. The weekday
// at positions 8-12 plays no part.
int16_t cmp_date(const char* a, const char* b);

// Writes the weekday name ("Sat" ... "Fri") and a NUL into day_name (4
// bytes), or "ERR" when the year is not two digits.
void what_day(const char* date, char* day_name);

// Writes a blank, the weekday name and a NUL into positions 8-12 of date;
// three blanks stand in for "ERR", so a blank date becomes 12 blanks.
void cat_day(char* date);

// Writes today plus num days (1 to 9) into date as "MM/DD/YY" and a NUL.
// Year 99 steps on to 00.
void add_day(char* date, int num);
