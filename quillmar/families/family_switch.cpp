/*
 * Moves the program to another family through open_family, and compares family names without
 * regard to case. The current record numbers go back to 1 only once the opening has succeeded, so
 * a refusal leaves them alone.
 */
#include "quillmar/families/family_switch.h"

#include <cctype>

#include "core/text.h"
#include "quillmar/forms/family_notice.h"
#include "quillmar/state.h"
#include "quillmar/store/family_files.h"

bool switch_family(const std::string& name)
{
    family_opening opening = open_family(name.c_str());
    if (!opening.opened) {
        show_family_in_use(name.c_str());
        return false;
    }
    current = 1;
    event_current = 1;
    show_family_notices(opening);
    return true;
}

bool same_family(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    // The casts matter: toupper is undefined for negative char values other than EOF.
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
