// What a change that crashed before its rename leaves: the new sequence, whole, in a file of its
// own beside the record file ("<name>.qm-XXXXXX").
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The contents of every such file beside `record_file`.
inline std::vector<std::string> leftover_scratch(const std::filesystem::path& record_file)
{
    std::vector<std::string> found;
    const std::string prefix = record_file.filename().string() + ".qm-";
    for (const auto& entry : std::filesystem::directory_iterator(record_file.parent_path())) {
        if (entry.path().filename().string().rfind(prefix, 0) != 0)
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        found.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return found;
}
