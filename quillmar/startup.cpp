#include <initializer_list>

#include "quillmar/startup.h"

#include <cstring>

#include "core/password.h"
#include "core/settings.h"
#include "core/text.h"
#include "platform/console.h"
#include "platform/fault.h"
#include "platform/files.h"
#include "platform/termination.h"
#include "pop/pop.h"
#include "pop/status.h"
#include "quillmar/error_handler.h"
#include "quillmar/help.h"
#include "quillmar/menu.h"
#include "quillmar/state.h"

namespace {
constexpr int contact_size = 431;
constexpr int event_size = 122;

void show_title()
{
    pop_up(27, 9, 25, 8, 7, 14, 2);
    set_text_color(0);
    cputs("\n   Q u i l l m a r (tm)\n\r");
    set_attr(112);
    cputs("     Contact Manager\n\n\r");
    set_text_color(15);
    cputs("        ver. 1.02\n\n\r");
    gotoxy(1, 1);
    set_attr(119);
    putch(' ');
}

void wait_for_any_key()
{
    status(1, 7, "                            @0@Press a key to proceed.");
    hide();
    int key;
    read_scan(key);
}

void copy_return_address()
{
    const volatile quillmar_settings& block = settings_block();
    copy_setting(user_name, block.user_name, sizeof block.user_name);
    copy_setting(user_street, block.user_street, sizeof block.user_street);
    copy_setting(user_city, block.user_city, sizeof block.user_city);
    copy_setting(user_state, block.user_state, sizeof block.user_state);
    copy_setting(user_zip, block.user_zip, sizeof block.user_zip);
}

// Counts the whole records of a file; a partial record at its end does not count.
uint32_t count_records(const char* name, long record_size, int& empty_flag)
{
    empty_flag = 0;
    dos_file file;
    if (!file.open(name, "rb")) {
        empty_flag = 1;
        return 0;
    }
    auto count = static_cast<uint32_t>(file.length() / record_size);
    if (count == 0)
        empty_flag = 1;
    return count;
}

void draw_password_screen()
{
    set_attr(112);
    clrscr();
    putch(' ');
    set_text_color(0);
    cputs("SECURITY CHECK -\n\r");
    set_text_color(14);
    for (int i = 0; i < 25; ++i)
        putch(0xC4);
    set_text_color(15);
    cputs("\n   Enter password now.");
    help_scr = 31;
}

void clear_input_line()
{
    gotoxy(4, 7);
    set_attr(119);
    for (int i = 0; i < 25; ++i)
        putch(' ');
    set_attr(0x74);
    gotoxy(4, 7);
}

// One try: true when the typed text's digest is the stored one.
bool password_try()
{
    char typed[password_length + 1];
    std::memset(typed, ' ', password_length);
    typed[password_length] = '\0';
    clear_input_line();
    int count = 0;
    while (count < password_length) {
        int key;
        int scan_code = read_scan(key);
        if (key == 0) {
            if (scan_code == 59)
                help();
        } else if (key == 13) {
            break;
        } else if (key == 27) {
            end_run(0);
        } else if (key == 8) {
            if (count > 0) {
                typed[--count] = ' ';
                gotoxy(4 + count, 7);
                set_attr(119);
                putch(' ');
                gotoxy(4 + count, 7);
                set_attr(0x74);
            }
        } else {
            typed[count++] = static_cast<char>(key);
            putch('*');
        }
    }
    unsigned char digest[password_digest_length];
    password_digest(typed, digest);
    std::memset(typed, 0, sizeof typed);
    return std::memcmp(digest, password, password_digest_length) == 0;
}
}  // namespace

void end_run(int status_code)
{
    while (pop_num > 0)
        clear_pop();
    set_text_window(1, 1, 80, 25);
    set_attr(7);
    clrscr();
    end_program(status_code);
}

void make_file_names()
{
    const volatile quillmar_settings& block = settings_block();
    copy_setting(prog_dir, block.prog_dir, sizeof block.prog_dir);
    copy_setting(data_dir, block.data_dir, sizeof block.data_dir);
    for (char* name : {temp_file, list_file, backup_contact_file, backup_event_file, data_file,
                       event_file})
        std::strcpy(name, data_dir);
    std::strcpy(help_file, prog_dir);
    data_dir[find_end(data_dir)] = '\0';
    prog_dir[find_end(prog_dir)] = '\0';

    str_add(temp_file, "temp.tmp");
    for (char* name : {list_file, backup_contact_file, backup_event_file, data_file, event_file})
        str_add(name, family);
    str_add(help_file, "quillmar.hlp");
    str_add(list_file, ".lst");
    str_add(backup_contact_file, ".bkc");
    str_add(backup_event_file, ".bke");
    str_add(data_file, ".dat");
    str_add(event_file, ".evn");

    if (!dos_file(help_file, "r").is_open())
        emergency();
    total = find_total();
    event_total = find_event_total();
}

uint32_t find_total() { return count_records(data_file, contact_size, new_data_file); }
uint32_t find_event_total() { return count_records(event_file, event_size, new_event_file); }

void emergency()
{
    while (pop_num > 0)
        clear_pop();
    set_text_window(1, 1, 80, 25);
    set_attr(7);
    clrscr();
    print_closing_message("ERROR!  Program directory is not set correctly.  Please run setup.\n\n");
    end_program(0);
}

void get_password()
{
    draw_password_screen();
    for (int attempt = 0; attempt < 3; ++attempt)
        if (password_try())
            return;
    end_run(0);
}

void quillmar_main()
{
    const volatile quillmar_settings& block = settings_block();
    copy_setting(family, block.family, sizeof block.family);
    copy_setting(password, block.password, sizeof block.password);
    current = 1;

    fillscr(7, 1, 177);
    show_title();
    wait_for_any_key();
    copy_return_address();
    make_file_names();
    current = event_current = 1;
    if (password_on == 1)
        get_password();
    clear_pop();
    install_fault_handler(dos_error_handler);
    menu();
}
