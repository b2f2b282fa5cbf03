#include "quillmar/families/delete_family.h"

#include <cerrno>

#include "core/family_guard.h"
#include "core/settings_slots.h"
#include "platform/console.h"
#include "platform/fault.h"
#include "platform/file_lock.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "pop/pop.h"
#include "pop/status.h"
#include "quillmar/families/family_list.h"
#include "quillmar/families/family_picker.h"
#include "quillmar/families/family_switch.h"
#include "quillmar/forms/family_notice.h"
#include "quillmar/help_pages.h"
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

// Every regular file of the family in the data directory but its lock file. The lock file
// always stays: a copy of Quillmar that opened it just before it went could still lock the
// removed file, and another copy then a new one, and both would work on the family.
void remove_files_of(const std::string& name)
{
    for (const std::string& file : dos_regular_files(data_dir)) {
        std::size_t dot = file.find('.');
        bool lock_file = dot != std::string::npos && same_family(file.substr(dot), ".lck");
        if (same_family(file.substr(0, dot), name) && !lock_file)
            dos_remove_regular(data_dir, file);
    }
}

void in_use_notice(const std::string& name)
{
    const std::string lines[] = {
        "The data file " + family_label(name.c_str()) + " is in use by another copy",
        "of Quillmar. Nothing has been deleted."};
    family_notice(lines, 2);
}

// Until Esc, or Enter on a family: then, after a Y, its files go while the window still stands.
void choose_and_delete(family_picker& picker)
{
    for (;;) {
        hide();
        int key;
        int scan_code = read_scan(key);
        if (picker_key(picker, key, scan_code))
            continue;
        if (key == 27)
            return;
        if (key == 13 && picker.n > 0) {
            std::string name = selected_family(picker);
            if (confirm_delete() && is_family_name(name))
                remove_family_files(name);
            return;
        }
    }
}
}  // namespace

void remove_family_files(const std::string& name)
{
    if (is_current_family(name)) {
        // Opened read-only, the program holds no lock on it: a copy that can write may be on it.
        if (!family_changeable())
            return;
        // The program holds this family's lock and keeps it: it stays on the family.
        remove_files_of(name);
        open_family(family);
        current = event_current = 1;
        return;
    }
    // The lock held while the files go, so that no other copy opens the family half deleted.
    file_lock held;
    lock_state lock = lock_family(held, data_dir, name.c_str());
    if (lock == lock_state::in_use ||
        (lock != lock_state::held &&
         lock_held_elsewhere(family_file_name(data_dir, name.c_str(), ".lck")))) {
        in_use_notice(name);
        return;
    }
    // A lock file this user cannot write tells nothing about who is on the family.
    if (lock == lock_state::read_only || lock == lock_state::foreign) {
        report_fault(fault_device::disk, EACCES);
        return;
    }
    remove_files_of(name);
}

void delete_data_family()
{
    run_family_window(list_row, help_pages::family_delete, draw_delete_window, choose_and_delete);
}
