#include "core/company_order.h"

#include <cstring>

void make_list_line(const char* company, char* line)
{
    std::size_t i = 0;
    for (; i < company_chars && company[i] != '\0'; ++i)
        line[i] = company[i] == '\r' || company[i] == '\n' ? ' ' : company[i];
    std::memset(line + i, ' ', company_chars - i);
    std::memcpy(line + company_chars, "\r\r\n", 3);
}

void company_key(const char* company, char* key)
{
    char line[list_line_size];
    make_list_line(company, line);
    for (std::size_t i = 0; i < company_chars; ++i) {
        char ch = line[i];
        key[i] = ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
    }
}

// The list line keeps its line feed after the 49 characters and the new name ends there, so a
// listed name equal to the new one compares greater: the new contact goes first.
bool goes_before(const char* added, const char* listed)
{
    return std::memcmp(listed, added, company_chars) >= 0;
}
