/*
 * Defines the globals that setup's reading, editing and saving code share, and sets them back to
 * empty.
 */
#include "setup/state.h"

#include <cstddef>
#include <cstring>
#include <initializer_list>

int confirm, password_on, global_phone_override, envelope_capability;
int lines_per_page, left_margin, right_margin, top_margin, bottom_margin;
int hard_page_break, eject_page_when_done, split_records_over_pages;
char user_name[51], user_street[51], user_city[41], user_state[3], user_zip[11];
// 57 typed characters, an added backslash and a NUL make 59. Keep both sizes equal:
// change_directory passes sizeof prog_dir for either one.
char prog_dir[59], data_dir[59];
char family[9];
char default_area_code[4];
unsigned char password[20];
int save_config;
// checker_changes lays at most 58 characters of directory and 12 of file name over blanks, so 70
// of the 80 it writes.
char exe_str[100];
slot_values manager_read_at_start, checker_read_at_start;

namespace {
// Taking the array by reference keeps its size, so the NUL's place is cleared too.
template <std::size_t size>
void blank(char (&text)[size])
{
    std::memset(text, 0, size);
}
}  // namespace

void reset_state()
{
    // Listed by hand: a new integer setting must be added here as well.
    for (int* value :
         {&confirm, &password_on, &global_phone_override, &envelope_capability, &lines_per_page,
          &left_margin, &right_margin, &top_margin, &bottom_margin, &hard_page_break,
          &eject_page_when_done, &split_records_over_pages, &save_config})
        *value = 0;
    blank(user_name), blank(user_street), blank(user_city), blank(user_state), blank(user_zip);
    blank(prog_dir), blank(data_dir), blank(family), blank(default_area_code), blank(exe_str);
    std::memset(password, 0, sizeof password);
    manager_read_at_start.clear();
    // While this is empty, checker_changes has nothing to compare with and hands over the path to
    // be written.
    checker_read_at_start.clear();
}
