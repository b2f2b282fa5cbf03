// quilport's command line.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "quilport/commands.h"

struct help_request {};

// What the command line asks for, or why it cannot be done (a message for standard error).
struct parsed_command {
    std::variant<help_request, export_request, import_request, find_request> request;
    std::string error;
};

// `arguments` without the program name. A missing -d or -f is taken from `default_dir` and
// `default_family` (the settings of quillmar.exe); when those are empty as well, that is an
// error.
parsed_command parse_command_line(const std::vector<std::string>& arguments,
                                  const std::string& default_dir,
                                  const std::string& default_family);

// The manual page that -h shows.
const char* usage_text();
