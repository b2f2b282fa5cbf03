#include "quilport/installation_id.h"

#include <cctype>
#include <random>

#include "core/record_file.h"
#include "platform/files.h"

namespace {
constexpr std::size_t id_digits = 32;

bool is_id(const std::string& text)
{
    if (text.size() != id_digits)
        return false;
    for (char ch : text)
        if (!std::isxdigit(static_cast<unsigned char>(ch)))
            return false;
    return true;
}

// The file's identifier, or "" when there is none to be read (no file, or not one of ours).
std::string kept_id(const std::string& name)
{
    dos_file file(name, "rb");
    if (!file.is_open())
        return "";
    char text[id_digits + 1] = {};
    std::size_t got = file.read(text, id_digits + 1);
    std::string id(text, got);
    if (!id.empty() && id.back() == '\n')
        id.pop_back();
    return is_id(id) ? id : "";
}

std::string random_id()
{
    std::random_device source;  // the kernel's random numbers, not a seeded sequence
    static const char hex[] = "0123456789abcdef";
    std::string id;
    while (id.size() < id_digits) {
        unsigned bits = source();
        for (int i = 0; i < 8 && id.size() < id_digits; ++i, bits >>= 4)
            id += hex[bits & 0xF];
    }
    return id;
}
}  // namespace

std::string kept_installation_id(const std::string& data_dir)
{
    return kept_id(data_dir + installation_id_file);
}

std::string new_installation_id() { return random_id(); }

bool keep_installation_id(const std::string& data_dir, const std::string& id, std::string& why)
{
    const std::string name = data_dir + installation_id_file;
    if (std::string kept = kept_id(name); !kept.empty()) {
        if (kept != id)
            why = "another identifier of the data directory was made meanwhile in " + name;
        return kept == id;
    }
    // Made whole or not at all, and private: the identifier is what tells this user's contacts
    // apart from everybody else's.
    std::string line = id + "\n";
    if (!replace_private_file(name, line.data(), line.size())) {
        why = "cannot keep the identifier of the data directory in " + name;
        return false;
    }
    // Two programs that made one at the same moment both go by the one that stayed.
    std::string back = kept_id(name);
    if (back != id)
        why = back.empty() ? "cannot read back the identifier of the data directory in " + name
                           : "another identifier of the data directory was made meanwhile in " +
                                 name;
    return back == id;
}

std::string installation_id(const std::string& data_dir, std::string& why)
{
    if (std::string id = kept_installation_id(data_dir); !id.empty())
        return id;
    std::string id = new_installation_id();
    if (keep_installation_id(data_dir, id, why))
        return id;
    // Another export's that came first is as good as ours.
    std::string kept = kept_installation_id(data_dir);
    if (!kept.empty())
        why.clear();
    return kept;
}

std::string uid_key_of(const std::string& id, const std::string& family)
{
    std::string key = id + '\0';
    for (char ch : family)
        key += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return key;
}
