// What a shell command writes on its standard output (and, with 2>&1 in it, its errors): for
// tests that read back a file through the tools a user would use on it (pdfinfo, pdftotext).
#pragma once

#include <cstdio>
#include <string>

inline std::string output_of(const std::string& command)
{
    std::string text;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return text;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        text.append(buffer, n);
    pclose(pipe);
    return text;
}
