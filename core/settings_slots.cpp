/*
 * Finds a program's settings in its loaded block by slot id and judges values by the rules of
 * their slots. The block in memory starts at the table's base, so a slot's file offset less that
 * base is its index there. copy_valid() joins the parts: it copies a slot out, has
 * slot_value_valid() judge it and falls back on shipped_bytes().
 */
#include "core/settings_slots.h"

#include <algorithm>
#include <cctype>
#include <string>

// Both bytes widen to int before they are joined, so the result runs from 0 to 65535, never
// negative: 0x42 then 0x00 gives 66.
int loaded_settings::word(int id) const
{
    const settings_slot& slot = program_[id];
    const volatile unsigned char* at = block_ + (slot.offset - program_.base);
    return at[0] | at[1] << 8;
}

void loaded_settings::copy(int id, void* dest, std::size_t room) const
{
    const settings_slot& slot = program_[id];
    const volatile unsigned char* at = block_ + (slot.offset - program_.base);
    auto* out = static_cast<unsigned char*>(dest);
    std::size_t size = std::min(room, static_cast<std::size_t>(slot_footprint(slot)));
    for (std::size_t i = 0; i < size; ++i)
        out[i] = at[i];
}

bool loaded_settings::copy_valid(int id, void* dest, std::size_t room) const
{
    const settings_slot& slot = program_[id];
    // The rule is checked on the whole slot, even when `room` is less; only the final copy is cut.
    std::string value(static_cast<std::size_t>(slot_footprint(slot)), '\0');
    copy(id, value.data(), value.size());
    const bool valid = slot_value_valid(program_, id, value);
    if (!valid)
        value = shipped_bytes(slot);
    std::copy_n(value.data(), std::min(room, value.size()), static_cast<char*>(dest));
    return valid;
}

std::string shipped_bytes(const settings_slot& slot)
{
    if (slot.kind == slot_kind::word)
        return {static_cast<char>(slot.number & 0xFF), static_cast<char>(slot.number >> 8)};
    std::string bytes;
    for (std::size_t i = 0; i < static_cast<std::size_t>(slot.width); ++i)
        bytes += shipped_byte(slot, i);
    return bytes + '\0';
}

namespace {
// A text slot's value as the program takes it: up to its first NUL, trailing blanks removed.
std::string_view text_of(std::string_view value)
{
    value = value.substr(0, value.find('\0'));
    std::size_t end = value.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view{} : value.substr(0, end + 1);
}
}  // namespace

bool is_setting_directory(std::string_view dir)
{
    dir = text_of(dir);
    // Without the cast, a byte from 128 up would be negative where char is signed, and count as a
    // control character.
    auto control = [](char ch) { return static_cast<unsigned char>(ch) < ' ' || ch == '\x7f'; };
    // The length test guards the three indexed characters; "c:\" passes, its backslash serving as
    // the closing one too.
    return dir.size() >= 3 && std::isalpha(static_cast<unsigned char>(dir[0])) && dir[1] == ':' &&
           dir[2] == '\\' && dir.back() == '\\' && std::none_of(dir.begin(), dir.end(), control);
}

bool is_program_directory(std::string_view dir)
{
    return is_setting_directory(dir) && text_of(dir).find(' ') == std::string_view::npos;
}

bool slot_value_valid(const program_settings& program, int id, std::string_view value)
{
    // Tables are told apart by address, so a copy of quillmar_settings would have no rules.
    if (&program != &quillmar_settings)
        return true;
    switch (id) {
    case qm_slot::family: return is_family_name(text_of(value));
    case qm_slot::prog_dir: return is_program_directory(value);
    case qm_slot::data_dir: return is_setting_directory(value);
    default: return true;
    }
}

bool is_family_name(std::string_view name)
{
    constexpr std::string_view marks = "_-$~!#%&'()@^{}";
    auto allowed = [&](char ch) {
        return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
               marks.find(ch) != std::string_view::npos;
    };
    return !name.empty() && name.size() <= 8 && std::all_of(name.begin(), name.end(), allowed);
}
