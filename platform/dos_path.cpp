#include "platform/dos_path.h"

#include <cctype>
#include <cstdlib>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

#include "platform/family_dir.h"

namespace {
std::string lower(std::string text)
{
    for (char& ch : text)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return text;
}

bool same_name(const std::string& a, const std::string& b) { return lower(a) == lower(b); }

// The host directory behind DOS drive `letter`, or "" when there is no such drive.
std::string drive_root(char letter)
{
    letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    std::string variable = std::string("QUILLMAR_DRIVE_") + letter;
    if (const char* mapped = std::getenv(variable.c_str()))
        return mapped;
    if (letter == 'C')
        if (const char* home = std::getenv("HOME"))
            return home;
    return "";
}

// The entry of `dir` whose name matches `name` in any case; `name` in lower case when none does.
std::string find_entry(const std::string& dir, const std::string& name)
{
    if (name == "." || name == "..")
        return name;
    if (DIR* listing = opendir(dir.empty() ? "." : dir.c_str())) {
        std::string exact, folded;
        while (dirent* entry = readdir(listing)) {
            if (name == entry->d_name)
                exact = entry->d_name;
            else if (folded.empty() && same_name(name, entry->d_name))
                folded = entry->d_name;
        }
        closedir(listing);
        if (!exact.empty())
            return exact;
        if (!folded.empty())
            return folded;
    }
    return lower(name);
}

std::vector<std::string> split_components(const std::string& path)
{
    std::vector<std::string> parts;
    std::string part;
    for (char ch : path) {
        if (ch == '\\' || ch == '/') {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
        } else {
            part += ch;
        }
    }
    if (!part.empty())
        parts.push_back(part);
    return parts;
}
}  // namespace

void dos_path_parts(const std::string& dos_path, std::string& base,
                    std::vector<std::string>& parts)
{
    base.clear();
    std::string rest = dos_path;
    if (!dos_path.empty() && dos_path[0] == '/') {
        base.assign(1, '/');  // not = "/": GCC 12 takes that for an overlapping copy (-Wrestrict)
    } else if (dos_path.size() >= 2 && dos_path[1] == ':' &&
               std::isalpha(static_cast<unsigned char>(dos_path[0]))) {
        base = drive_root(dos_path[0]);
        if (base.empty())
            base = "/nonexistent-drive-" + lower(dos_path.substr(0, 1));
        rest = dos_path.substr(2);
    } else if (!dos_path.empty() && (dos_path[0] == '\\')) {
        base = drive_root('C');
    }
    parts = split_components(rest);
}

std::string host_path(const std::string& dos_path)
{
    if (!dos_path.empty() && dos_path[0] == '/')
        return dos_path;
    std::string base;
    std::vector<std::string> parts;
    dos_path_parts(dos_path, base, parts);
    // The family's data directory and its files were resolved when the family was opened.
    std::string held;
    if (family_dir_host_path(base, parts, held))
        return held;
    // Most names are spelt as they stand on the disk, or in the lower case new files get: one
    // look settles those without reading every directory on the way.
    for (bool folded : {false, true}) {
        std::string direct = base;
        for (const std::string& part : parts) {
            const std::string name = folded ? lower(part) : part;
            direct = direct.empty() ? name : direct + "/" + name;
        }
        struct stat info {};
        if (!parts.empty() && stat(direct.c_str(), &info) == 0)
            return direct;
    }
    std::string path = base;
    bool found_so_far = true;
    for (const std::string& part : parts) {
        std::string name = found_so_far ? find_entry(path, part) : lower(part);
        path = path.empty() ? name : path + "/" + name;
        struct stat info {};
        found_so_far = found_so_far && stat(path.c_str(), &info) == 0;
    }
    return path.empty() ? "." : path;
}
