#include "quillmar/families/delete_family.h"

#include "platform/console.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "pop/pop.h"
#include "pop/status.h"
#include "quillmar/families/family_list.h"
#include "quillmar/families/family_picker.h"
#include "quillmar/families/family_switch.h"
#include "quillmar/help.h"
#include "quillmar/state.h"
#include "quillmar/store/family_files.h"

namespace {
constexpr int list_row = 4;

void draw_delete_window()
{
    pop_up(20, 9, 40, 9, 7, 14, 2);
    set_attr(0x77);
    putch(' ');
    set_text_color(15);
    cputs("Select the datafile to delete:");
    gotoxy(1, 2);
    set_text_color(14);
    for (int k = 0; k < 40; ++k)
        putch(0xC4);
}

// The Y/N window over the list; true only for Y or y.
bool confirm_delete()
{
    store_status();
    status(1, 7, "                @15@Type 'Y' to delete files, anything else to cancel.");
    pop_up(34, 12, 12, 2, 4, 12, 1);
    set_text_color(15);
    cputs("Delete Files");
    gotoxy(1, 2);
    cputs("   (Y/N) ?");
    set_text_color(4);
    putch(' ');
    gotoxy(11, 2);
    int key;
    read_scan(key);
    clear_pop();
    replace_status();
    return key == 'Y' || key == 'y';
}

// A family's lock file stays: the program that holds it keeps holding it, and a removed lock
// file would let a second program lock a fresh one of the same name.
bool lock_file_name(const std::string& file, std::size_t dot)
{
    return dot != std::string::npos && same_family(file.substr(dot), ".lck");
}
}  // namespace

void remove_family_files(const std::string& name)
{
    for (const std::string& file : dos_regular_files(data_dir)) {
        std::size_t dot = file.find('.');
        if (same_family(file.substr(0, dot), name) && !lock_file_name(file, dot))
            dos_remove_regular(data_dir, file);
    }
    if (is_current_family(name)) {
        make_file_names();
        current = event_current = 1;
    }
}

void delete_data_family()
{
    list_data_families();
    family_picker picker{get_families(), list_row};
    int caller_help = help_scr;
    help_scr = 35;
    draw_delete_window();
    draw_family_rows(picker);
    for (;;) {
        hide();
        int key;
        int scan_code = read_scan(key);
        if (key == 0) {
            if (scan_code == scan::f1)
                help();
            else if (move_selection(picker, scan_code))
                draw_family_rows(picker);
        } else if (key == 27) {
            break;
        } else if (key == 13 && picker.n > 0) {
            std::string name = selected_family(picker);
            if (confirm_delete())
                remove_family_files(name);
            break;
        }
    }
    help_scr = caller_help;
    clear_pop();
}
