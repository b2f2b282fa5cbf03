#include "quillmar/state.h"

#include <cstring>
#include <initializer_list>

#include "core/settings.h"
#include "pop/error_handler.h"

int confirm, password_on, global_phone_override, envelope_capability;
int lines_per_page, left_margin, right_margin, top_margin, bottom_margin;
int hard_page_break, eject_page_when_done, split_records_over_pages;
char default_area_code[4];

char family[20];
unsigned char password[21];
char user_name[51], user_street[51], user_city[41], user_state[3], user_zip[11];
char prog_dir[60], data_dir[60];

char data_file[100], event_file[100], list_file[100], backup_contact_file[100];
char backup_event_file[100], temp_file[100], help_file[100];

profile record;
uint32_t current, total;
int new_data_file;
e event;
uint32_t event_current, event_total;
int new_event_file;

printer_stream printer;
int16_t paper::line = 1;
permission ok;

int help_scr;
int overwrite;

namespace {
void read_integer_settings(const volatile quillmar_settings& block)
{
    confirm = read_setting(block.confirm);
    password_on = read_setting(block.password_on);
    global_phone_override = read_setting(block.global_phone_override);
    envelope_capability = read_setting(block.envelope_capability);
    lines_per_page = read_setting(block.lines_per_page);
    left_margin = read_setting(block.left_margin);
    right_margin = read_setting(block.right_margin);
    top_margin = read_setting(block.top_margin);
    bottom_margin = read_setting(block.bottom_margin);
    hard_page_break = read_setting(block.hard_page_break);
    eject_page_when_done = read_setting(block.eject_page_when_done);
    split_records_over_pages = read_setting(block.split_records_over_pages);
}
}  // namespace

void reset_state()
{
    const volatile quillmar_settings& block = settings_block();
    read_integer_settings(block);
    copy_setting(default_area_code, block.default_area_code, sizeof default_area_code);
    std::memset(family, 0, sizeof family);
    std::memset(password, 0, sizeof password);
    std::memset(user_name, 0, sizeof user_name);
    std::memset(user_street, 0, sizeof user_street);
    std::memset(user_city, 0, sizeof user_city);
    std::memset(user_state, 0, sizeof user_state);
    std::memset(user_zip, 0, sizeof user_zip);
    std::memset(prog_dir, 0, sizeof prog_dir);
    std::memset(data_dir, 0, sizeof data_dir);
    for (char* name : {data_file, event_file, list_file, backup_contact_file, backup_event_file,
                       temp_file, help_file})
        std::memset(name, 0, 100);
    record = profile{};
    event = e{};
    current = event_current = 1;
    total = event_total = 0;
    new_data_file = new_event_file = 1;
    printer.reset();
    paper::line = 1;
    ok = permission{};
    printer_error_flag = 0;
    help_scr = 1;
    overwrite = 0;
}
