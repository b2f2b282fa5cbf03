#include "quillmar/store/family_files.h"

#include <cstring>
#include <initializer_list>

#include "core/records.h"
#include "core/settings_slots.h"
#include "core/text.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/termination.h"
#include "pop/pop.h"
#include "quillmar/state.h"
#include "quillmar/store/contact_store.h"

namespace {
constexpr long contact_size = sizeof(profile);
constexpr long event_size = sizeof(e);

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

}  // namespace

void make_file_names()
{
    loaded_settings block = quillmar_block();
    block.copy(qm_slot::prog_dir, prog_dir, sizeof prog_dir);
    block.copy(qm_slot::data_dir, data_dir, sizeof data_dir);
    for (char* name :
         {temp_file, list_file, backup_contact_file, backup_event_file, data_file, event_file})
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

void refresh_family_files()
{
    copy_file(data_file, backup_contact_file);
    list_companies();
}
