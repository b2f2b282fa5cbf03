#include "setup/program_files.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/program_file.h"
#include "core/settings_slots.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/termination.h"
#include "setup/state.h"

namespace {
[[noreturn]] void stop_with(const char* message)
{
    set_attr(7);
    clrscr();
    print_closing_message(message);
    end_program(0);
}

int* word_setting(int id)
{
    switch (id) {
    case qm_slot::confirm: return &confirm;
    case qm_slot::password_on: return &password_on;
    case qm_slot::global_phone_override: return &global_phone_override;
    case qm_slot::envelope_capability: return &envelope_capability;
    case qm_slot::lines_per_page: return &lines_per_page;
    case qm_slot::left_margin: return &left_margin;
    case qm_slot::right_margin: return &right_margin;
    case qm_slot::top_margin: return &top_margin;
    case qm_slot::bottom_margin: return &bottom_margin;
    case qm_slot::hard_page_break: return &hard_page_break;
    case qm_slot::eject_page_when_done: return &eject_page_when_done;
    case qm_slot::split_records_over_pages: return &split_records_over_pages;
    default: return nullptr;
    }
}

// The working copy of a text or digest slot: room for the slot's bytes and a NUL.
unsigned char* byte_setting(int id)
{
    switch (id) {
    case qm_slot::default_area_code: return reinterpret_cast<unsigned char*>(default_area_code);
    case qm_slot::family: return reinterpret_cast<unsigned char*>(family);
    case qm_slot::password: return password;
    case qm_slot::user_name: return reinterpret_cast<unsigned char*>(user_name);
    case qm_slot::user_street: return reinterpret_cast<unsigned char*>(user_street);
    case qm_slot::user_city: return reinterpret_cast<unsigned char*>(user_city);
    case qm_slot::user_state: return reinterpret_cast<unsigned char*>(user_state);
    case qm_slot::user_zip: return reinterpret_cast<unsigned char*>(user_zip);
    case qm_slot::prog_dir: return reinterpret_cast<unsigned char*>(prog_dir);
    case qm_slot::data_dir: return reinterpret_cast<unsigned char*>(data_dir);
    default: return nullptr;
    }
}

// What each slot of quillmar.exe gets: the low byte of an integer, the first N characters of a
// text (57 of a directory, which may hold a 58th), the digest's raw bytes.
std::vector<slot_change> manager_changes()
{
    std::vector<slot_change> changes;
    for (const settings_slot& slot : quillmar_settings.slots) {
        std::string bytes;
        if (slot.kind == slot_kind::word)
            bytes.assign(1, static_cast<char>(*word_setting(slot.id) & 0xFF));
        else
            bytes.assign(reinterpret_cast<const char*>(byte_setting(slot.id)),
                         static_cast<std::size_t>(slot.width));
        changes.push_back({slot.id, bytes});
    }
    return changes;
}

// The contact manager's path for quilnote.exe: the program directory up to its first blank, then
// "quillmar.exe", blank-padded; the first 80 characters are written.
std::vector<slot_change> checker_changes()
{
    std::memset(exe_str, ' ', 96);
    exe_str[96] = '\0';
    std::size_t length = std::strcspn(prog_dir, " ");
    std::memcpy(exe_str, prog_dir, length);
    std::memcpy(exe_str + length, "quillmar.exe", 12);
    return {{qn_slot::quillmar, std::string(exe_str, 80)}};
}
}  // namespace

void check_exist()
{
    // Only plain files count: a pipe of that name would keep setup waiting for its writer.
    dos_file manager, checker;
    if (manager.open_regular(std::string(quillmar_settings.file)) &&
        checker.open_regular(std::string(quilnote_settings.file)))
        return;
    stop_with(
        "ERROR!  Couldn't open program files.  Please ensure that all files are\n"
        "        located in the same directory (SETUP.EXE, QUILLMAR.EXE and \n"
        "        QUILNOTE.EXE) and that that directory is the current directory.\n"
        "\n");
}

void get_prog_values()
{
    slot_values values;
    // A file of that name that holds no settings block cannot be edited, nor written back.
    if (!read_slots(std::string(quillmar_settings.file), quillmar_settings, values))
        stop_with("ERROR!  QUILLMAR.EXE holds no settings that setup can read.\n\n");
    for (const settings_slot& slot : quillmar_settings.slots) {
        const std::string& bytes = values[static_cast<std::size_t>(slot.id)];
        if (slot.kind == slot_kind::word) {
            *word_setting(slot.id) = static_cast<unsigned char>(bytes[0]);
        } else {
            unsigned char* setting = byte_setting(slot.id);
            std::memcpy(setting, bytes.data(), bytes.size());
            if (slot.kind != slot_kind::digest)
                setting[bytes.size()] = '\0';
        }
    }
}

save_failure write_values()
{
    const std::vector<slot_change> manager = manager_changes();
    const std::vector<slot_change> checker = checker_changes();
    const program_rewrite files[] = {
        {std::string(quillmar_settings.file), quillmar_settings, manager},
        {std::string(quilnote_settings.file), quilnote_settings, checker},
    };
    rewrite_result result = write_slots_together(files);
    if (result.file < 0)
        return {nullptr, 0};
    return {result.file == 0 ? "quillmar.exe" : "quilnote.exe", result.error};
}
