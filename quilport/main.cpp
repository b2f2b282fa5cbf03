// quilport.exe: contacts in and out as vCard and CSV, events as iCalendar, and a family synced
// with a CardDAV address book and a CalDAV calendar.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "core/program_file.h"
#include "core/settings_slots.h"
#include "quilport/command_line.h"

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    // Like setup, the program takes the contact manager's settings from its program file in the
    // current directory, the program directory.
    slot_values settings;
    std::string data_dir, family, notice;
    if (read_slots(quillmar_settings.file.data(), quillmar_settings, settings)) {
        for (auto [id, value] :
             {std::pair{qm_slot::data_dir, &data_dir}, std::pair{qm_slot::family, &family}}) {
            *value = manager_setting(settings, id, notice);
            if (!notice.empty())
                std::fprintf(stderr, "quilport: %s\n", notice.c_str());
        }
    }
    parsed_command parsed = parse_command_line(arguments, data_dir, family);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "quilport: %s\n", parsed.error.c_str());
        return 2;
    }
    if (std::holds_alternative<help_request>(parsed.request)) {
        std::fputs(usage_text(), stdout);
        return 0;
    }
    if (auto* request = std::get_if<export_request>(&parsed.request))
        return export_family(*request);
    if (auto* request = std::get_if<find_request>(&parsed.request))
        return find_contacts(*request);
    if (auto* request = std::get_if<sync_request>(&parsed.request))
        return sync_family(*request);
    return import_family(std::get<import_request>(parsed.request));
}
