// quilport's messages on standard error: one line each, starting "quilport: ".
#pragma once

#include <cstdio>
#include <string>
#include <vector>

inline void say_error(const std::string& line)
{
    std::fprintf(stderr, "quilport: %s\n", line.c_str());
}

inline void report(const std::vector<std::string>& lines)
{
    for (const std::string& line : lines)
        say_error(line);
}
