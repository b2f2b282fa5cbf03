// The DOS system date (the local calendar day), with a way for tests to fix it.
#pragma once

struct dos_date {
    int year;   // four digits, e.g. 2026
    int month;  // 1..12
    int day;    // 1..31
};

// Today's local date, or the fixed date set by set_fixed_date.
dos_date system_date();

// Tests pin the calendar; clear_fixed_date goes back to the real clock.
void set_fixed_date(dos_date date);
void clear_fixed_date();
