/*
 * Holds the variables through which the program's parts share settings, paths, the current contact
 * and event, and open files, and sets them to their starting values. reset_state() takes the
 * integer settings and the area code from the settings block, but only blanks the family name,
 * password and return address, which quillmar_main() fills. It must therefore run before
 * quillmar_main(), or it would wipe what was read there. It ends by resetting the state kept by
 * the console, window and record layers.
 */
#include "quillmar/state.h"

#include <cstring>
#include <initializer_list>

#include "core/settings_slots.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/fault.h"
#include "platform/video.h"
#include "quillmar/help_pages.h"

// The browser tests `confirm`, and start-up tests `password_on`, against exactly 1, so another
// value counts as off there.
int confirm, password_on, global_phone_override, envelope_capability;
int lines_per_page, left_margin, right_margin, top_margin, bottom_margin;
int hard_page_break, eject_page_when_done, split_records_over_pages;
char default_area_code[4];

char family[20];
// Holds digest bytes rather than text, so it may contain zeros and must not be handled as a
// string.
unsigned char password[21];
char user_name[51], user_street[51], user_city[41], user_state[3], user_zip[11];
char prog_dir[60], data_dir[60];

// reset_state() clears these names through plain pointers with a fixed length of 100, so a change
// of size must be made there too.
char data_file[100], event_file[100], list_file[100], backup_contact_file[100];
char backup_event_file[100], temp_file[100], help_file[100], lock_file[100], journal_file[100];

profile record;
uint32_t current, total;
int new_data_file;
e event;
uint32_t event_current, event_total;
int new_event_file;

int family_read_only, list_stale;
uint64_t contact_changes;
derived_stamp list_made_from, backup_made_from, backup_refused;
file_lock family_lock;
int told_no_locks;
printer_stream printing::printer;
int16_t printing::line = 1;
permission ok;

int help_scr;
int overwrite;
char find_text[41];

dos_file events;

namespace {
void read_integer_settings(const loaded_settings& block)
{
    confirm = block.word(qm_slot::confirm);
    password_on = block.word(qm_slot::password_on);
    global_phone_override = block.word(qm_slot::global_phone_override);
    envelope_capability = block.word(qm_slot::envelope_capability);
    lines_per_page = block.word(qm_slot::lines_per_page);
    left_margin = block.word(qm_slot::left_margin);
    right_margin = block.word(qm_slot::right_margin);
    top_margin = block.word(qm_slot::top_margin);
    bottom_margin = block.word(qm_slot::bottom_margin);
    hard_page_break = block.word(qm_slot::hard_page_break);
    eject_page_when_done = block.word(qm_slot::eject_page_when_done);
    split_records_over_pages = block.word(qm_slot::split_records_over_pages);
}

// The state the lower layers keep for the program (see state.h).
void reset_lower_layers()
{
    std::memset(today, 0, sizeof today);
    reset_windows();
    std::memset(stored, 0, sizeof stored);
    printer_error_flag = 0;
    record_file_before_replace = record_file_after_replace = nullptr;
    reset_console();
    // Each cell of text-mode memory takes two bytes, the character and its attribute.
    std::memset(video_memory(), 0, screen_cells * 2);
    clear_fixed_date();
    // Until quillmar_main() installs dos_error_handler, no handler is set.
    install_fault_handler(nullptr);
}
}  // namespace

void reset_state()
{
    loaded_settings block = quillmar_block();
    read_integer_settings(block);
    block.copy(qm_slot::default_area_code, default_area_code, sizeof default_area_code);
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
                       temp_file, help_file, lock_file, journal_file})
        std::memset(name, 0, 100);
    record = profile{};
    event = e{};
    current = event_current = 1;
    total = event_total = 0;
    // These flags must agree with the totals of 0 above: 1 sends the browser and the event list to
    // their empty screens.
    new_data_file = new_event_file = 1;
    family_read_only = 0;
    list_stale = 1;
    contact_changes = 0;
    list_made_from = backup_made_from = backup_refused = derived_stamp{};
    family_lock.release();
    told_no_locks = 0;
    printing::printer.reset();
    printing::line = 1;
    ok = permission{};
    help_scr = help_pages::main_menu;
    overwrite = 0;
    // Becomes 40 blanks and a terminator, a blank field rather than an empty string.
    std::memset(find_text, ' ', sizeof find_text - 1);
    find_text[sizeof find_text - 1] = '\0';
    events.close();
    reset_lower_layers();
}
