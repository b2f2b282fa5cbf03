#include "setup/program_files.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/program_file.h"
#include "core/settings_slots.h"
#include "platform/console.h"
#include "platform/files.h"
#include "pop/error_handler.h"
#include "pop/pop.h"
#include "setup/state.h"

namespace {
// Callers use the result without testing it for null, so every word slot listed in
// quillmar_settings needs a case here. The same holds for byte_setting and the other kinds of
// slot.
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

// What a slot of quillmar.exe gets from its working copy: the low byte of an integer, the first
// N characters of a text (57 of a directory, which may hold a 58th), the digest's raw bytes.
std::string manager_bytes(const settings_slot& slot)
{
    if (slot.kind == slot_kind::word)
        return std::string(1, static_cast<char>(*word_setting(slot.id) & 0xFF));
    return {reinterpret_cast<const char*>(byte_setting(slot.id)),
            static_cast<std::size_t>(slot.width)};
}

// Takes another writer's value of a slot as the working copy's.
void adopt(int id, const std::string& theirs)
{
    const settings_slot& slot = quillmar_settings[id];
    if (slot.kind == slot_kind::word)
        *word_setting(id) = static_cast<unsigned char>(theirs[0]);
    else
        std::memcpy(byte_setting(id), theirs.data(), static_cast<std::size_t>(slot.width));
}

// The slots of quillmar.exe whose working copies the user changed in this run.
std::vector<slot_change> manager_changes()
{
    std::vector<slot_change> changes;
    for (const settings_slot& slot : quillmar_settings.slots) {
        std::string bytes = manager_bytes(slot);
        const std::string& read = manager_read_at_start[static_cast<std::size_t>(slot.id)];
        if (bytes != read.substr(0, bytes.size()))
            changes.push_back({slot.id, bytes});
    }
    return changes;
}

// The user kept the other writer's path in quilnote.exe: it is not written in this save.
bool their_path_kept = false;

// The contact manager's path for quilnote.exe: the program directory up to its first blank, then
// "quillmar.exe", blank-padded; the first 80 characters are written, and only when they differ
// from what quilnote.exe held at start (a program directory changed, or a path never built).
std::vector<slot_change> checker_changes()
{
    std::memset(exe_str, ' ', 96);
    exe_str[96] = '\0';
    std::size_t length = std::strcspn(prog_dir, " ");
    std::memcpy(exe_str, prog_dir, length);
    std::memcpy(exe_str + length, "quillmar.exe", 12);
    const std::string path(exe_str, 80);
    if (their_path_kept)
        return {};
    if (checker_read_at_start.size() > qn_slot::quillmar &&
        checker_read_at_start[qn_slot::quillmar].substr(0, 80) == path)
        return {};
    return {{qn_slot::quillmar, path}};
}

// The setting as setup's pages name it, for the question about another writer's change.
const char* setting_label(int file, int id)
{
    if (file == 1)
        return "Quillmar's path in QUILNOTE.EXE";
    switch (id) {
    case qm_slot::confirm: return "Confirm before Delete";
    case qm_slot::password_on: return "Password at Startup";
    case qm_slot::global_phone_override: return "Phone Template Override";
    case qm_slot::envelope_capability: return "Envelope Printing Capability";
    case qm_slot::lines_per_page: return "Lines-per-page";
    case qm_slot::left_margin: return "Left margin";
    case qm_slot::right_margin: return "Right margin";
    case qm_slot::top_margin: return "Top margin";
    case qm_slot::bottom_margin: return "Bottom margin";
    case qm_slot::hard_page_break: return "Hard Page Breaks";
    case qm_slot::eject_page_when_done: return "Eject Page After Each Report";
    case qm_slot::split_records_over_pages: return "Split Records across Pages";
    case qm_slot::default_area_code: return "Default Area Code";
    case qm_slot::family: return "Default Data File";
    case qm_slot::password: return "Startup Password";
    case qm_slot::user_name: return "User Name";
    case qm_slot::user_street: return "Street";
    case qm_slot::user_city: return "City";
    case qm_slot::user_state: return "State";
    case qm_slot::user_zip: return "Zip";
    case qm_slot::prog_dir: return "Working Directory";
    case qm_slot::data_dir: return "Data Directory";
    default: return "a setting";
    }
}

// Settles a setting another writer changed since setup read it: Y writes this user's value over
// theirs, N keeps theirs (and shows it from now on).
void settle_conflict(const rewrite_result& result, overwrite_question ask)
{
    slot_values& read = result.file == 0 ? manager_read_at_start : checker_read_at_start;
    const bool overwrite = ask != nullptr && ask(setting_label(result.file, result.slot));
    read[static_cast<std::size_t>(result.slot)] = result.theirs;
    if (!overwrite && result.file == 0)
        adopt(result.slot, result.theirs);
    if (!overwrite && result.file == 1)
        their_path_kept = true;
}

bool saving = false, save_aborted = false;

// While a save is on its way, and only then.
struct save_under_way {
    save_under_way() { saving = true, save_aborted = false; }
    ~save_under_way() { saving = false; }
};
}  // namespace

void check_exist()
{
    // Only plain files count: a pipe of that name would keep setup waiting for its writer.
    dos_file manager, checker;
    if (manager.open_regular(std::string(quillmar_settings.file)) &&
        checker.open_regular(std::string(quilnote_settings.file)))
        return;
    close_windows_and_end(
        0,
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
        close_windows_and_end(0, "ERROR!  QUILLMAR.EXE holds no settings that setup can read.\n\n");
    manager_read_at_start = values;
    // quilnote.exe's path is written only when it is to change; unreadable, it is written.
    if (!read_slots(std::string(quilnote_settings.file), quilnote_settings,
                    checker_read_at_start))
        checker_read_at_start.clear();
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

save_failure write_values(overwrite_question ask)
{
    their_path_kept = false;
    save_under_way save;
    // Each round settles one setting another writer changed; it ends when none is left.
    for (;;) {
        const std::vector<slot_change> manager = manager_changes();
        const std::vector<slot_change> checker = checker_changes();
        const program_rewrite files[] = {
            {std::string(quillmar_settings.file), quillmar_settings, manager,
             &manager_read_at_start},
            {std::string(quilnote_settings.file), quilnote_settings, checker,
             &checker_read_at_start},
        };
        rewrite_result result = write_slots_together(files);
        if (result.result == slot_write::changed_meanwhile && !save_aborted) {
            settle_conflict(result, ask);
            continue;
        }
        if (result.file < 0 && result.result != slot_write::changed_meanwhile)
            return {nullptr, 0, false};
        return {result.file == 0 ? "quillmar.exe" : "quilnote.exe", result.error, save_aborted};
    }
}

int setup_fault_handler(int errval, int ax, int bp, int si)
{
    if (!saving)
        return dos_error_handler(errval, ax, bp, si);
    if (save_aborted)
        return 0;
    int answer = dos_error_handler(errval, ax, bp, si);
    if (answer != 2)
        return answer;
    save_aborted = true;
    return 0;
}

void finish_interrupted_save(void (*tell)(const save_recovery&))
{
    const save_recovery found = finish_interrupted_saves(
        {std::string(quillmar_settings.file), std::string(quilnote_settings.file)});
    if (found.finished + found.taken_back + found.unfinished > 0 && tell != nullptr)
        tell(found);
}
