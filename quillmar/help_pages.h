// The manager's help page numbers by the screen that shows them: what `help_scr` is set to, and
// what help_table.h places in quillmar.hlp. Numbers that share a page are kept apart so that each
// screen says which it is. Two numbers have no page and show the main menu's.
#pragma once

namespace help_pages {
inline constexpr int main_menu = 1;
inline constexpr int event_list = 2;
inline constexpr int events_none = 3;  // "There are no events!" in the event list
inline constexpr int call_contact = 4;
inline constexpr int view_contact = 5;
inline constexpr int event_pick_list = 6;  // Alt-L in the event form: the pick list's page
inline constexpr int event_company = 7;
inline constexpr int event_form = 8;  // adding events from a list
inline constexpr int todays_events = 9;
inline constexpr int new_event_form = 10;  // the event form's page, for one new event
inline constexpr int next_date_event = 11;
inline constexpr int contact_browser = 12;
inline constexpr int contacts_none = 13;
inline constexpr int contact_form = 14;
inline constexpr int date_entry = 15;
inline constexpr int phone_entry = 16;
inline constexpr int pick_list = 17;
inline constexpr int not_in_database = 20;
inline constexpr int todays_events_none = 21;  // "There are no events!" in Today's Events
inline constexpr int nothing_today = 22;
inline constexpr int company_refused = 23;
inline constexpr int print_menu = 24;
inline constexpr int sheet_fields = 26;
inline constexpr int sheet_range = 27;
inline constexpr int labels_mode = 28;
inline constexpr int labels_layout = 29;
inline constexpr int event_reports = 30;  // no page of its own: the main menu's
inline constexpr int password = 31;
inline constexpr int print_another_group = 32;  // no page of its own: the main menu's
inline constexpr int other_options = 33;
inline constexpr int family_select = 34;
inline constexpr int family_delete = 35;
inline constexpr int find = 36;
}  // namespace help_pages
