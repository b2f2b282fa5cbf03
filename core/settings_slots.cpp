/*
 * Reads settings from the loaded block by turning a slot's file offset into a block index, and
 * checks family names.
 */
#include "core/settings_slots.h"

#include <algorithm>

int loaded_settings::word(int id) const
{
    const settings_slot& slot = program_[id];
    // For lines_per_page this is 105978 - 94656, byte 11322 of the block.
    const volatile unsigned char* at = block_ + (slot.offset - program_.base);
    return at[0] | at[1] << 8;
}

void loaded_settings::copy(int id, void* dest, std::size_t room) const
{
    const settings_slot& slot = program_[id];
    const volatile unsigned char* at = block_ + (slot.offset - program_.base);
    auto* out = static_cast<unsigned char*>(dest);
    // A smaller `room` cuts off the final NUL: family covers 9 bytes, so 8 leave `dest`
    // unterminated.
    std::size_t size = std::min(room, static_cast<std::size_t>(slot_footprint(slot)));
    for (std::size_t i = 0; i < size; ++i)
        out[i] = at[i];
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
