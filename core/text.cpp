/*
 * Works from the last non-blank character of each text: "AB  " plus "C " gives "ABC", and an
 * all-blank `str` is filled from index 0.
 */
#include "core/text.h"

#include <cstring>

int find_end(const char* str)
{
    int end = 0;
    for (int i = 0; str[i] != '\0'; ++i)
        if (str[i] != ' ')
            end = i + 1;
    return end;
}

void str_add(char* str, const char* add)
{
    int keep = find_end(str);
    int length = find_end(add);
    std::memcpy(str + keep, add, static_cast<std::size_t>(length));
    str[keep + length] = '\0';
}
