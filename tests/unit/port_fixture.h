// Contacts for the exchange tests: records built field by field from code page bytes, their
// fields read back as UTF-8, and the fixture files of tests/data/port.
#pragma once

#include <cstring>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>

#include "core/records.h"
#include "quilport/contact_values.h"
#include "quilport/text_codec.h"

namespace port_test {

// A stored contact: every field blank-padded, the given ones holding these bytes.
inline profile record(std::initializer_list<std::pair<field_index, std::string>> fields)
{
    profile rec;
    std::memset(&rec, ' ', sizeof rec);
    for (const auto& [f, bytes] : fields) {
        const contact_field& field = contact_fields[f];
        std::memcpy(reinterpret_cast<char*>(&rec) + field.offset, bytes.data(),
                    std::min(bytes.size(), field.size - 1));
    }
    terminate_strings(rec);
    return rec;
}

// A field as UTF-8 without its padding.
inline std::string text(const profile& rec, field_index f)
{
    const contact_field& field = contact_fields[f];
    std::string bytes(reinterpret_cast<const char*>(&rec) + field.offset, field.size - 1);
    return code_page_to_utf8(bytes.substr(0, bytes.find_last_not_of(' ') + 1));
}

inline std::string bytes_of(const profile& rec)
{
    return {reinterpret_cast<const char*>(&rec), sizeof rec};
}

inline std::string fixture(const std::string& name)
{
    std::ifstream in(std::string(QUILPORT_FIXTURES) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string fixture_path(const std::string& name)
{
    return std::string(QUILPORT_FIXTURES) + "/" + name;
}

}  // namespace port_test
