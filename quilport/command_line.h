// quilport's command line.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "core/program_file.h"
#include "quilport/commands.h"

struct help_request {};

// What the command line asks for, or why it cannot be done (a message for standard error).
struct parsed_command {
    std::variant<help_request, export_request, import_request, find_request, sync_request> request;
    std::string error;
};

// `arguments` without the program name. A missing -d or -f is taken from `default_dir` and
// `default_family` (the settings of quillmar.exe); when those are empty as well, that is an
// error.
parsed_command parse_command_line(const std::vector<std::string>& arguments,
                                  const std::string& default_dir,
                                  const std::string& default_family);

// The contact manager's setting `id` (a slot of quillmar.exe) as the defaults take it: without
// its padding, or its shipped value when it breaks setup's rule (a damaged program file), and
// then `notice` says so; `notice` is empty otherwise.
std::string manager_setting(const slot_values& settings, int id, std::string& notice);

// The manual page that -h shows.
const char* usage_text();
