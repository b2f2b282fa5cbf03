// quilport.exe: contacts in and out as vCard and CSV, events out as iCalendar.
#include <cstdio>
#include <string>
#include <vector>

#include "quilport/command_line.h"

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    parsed_command parsed = parse_command_line(arguments, "", "");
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
    return import_family(std::get<import_request>(parsed.request));
}
