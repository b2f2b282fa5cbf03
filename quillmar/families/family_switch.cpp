#include "quillmar/families/family_switch.h"

#include <cctype>
#include <cstring>

#include "core/text.h"
#include "quillmar/state.h"
#include "quillmar/store/family_files.h"

void switch_family(const std::string& name)
{
    std::memset(family, 0, sizeof family);
    name.copy(family, sizeof family - 1);
    make_file_names();
    current = 1;
    event_current = 1;
}

bool same_family(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t k = 0; k < a.size(); ++k)
        if (std::toupper(static_cast<unsigned char>(a[k])) !=
            std::toupper(static_cast<unsigned char>(b[k])))
            return false;
    return true;
}

bool is_current_family(const std::string& name)
{
    return same_family(name, std::string(family, static_cast<std::size_t>(find_end(family))));
}
