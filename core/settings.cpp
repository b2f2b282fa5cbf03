/*
 * Copies byte by byte, as memcpy takes no volatile source and the reads must stay real.
 */
#include "core/settings.h"

void copy_setting(void* dest, const volatile void* slot, std::size_t size)
{
    auto* out = static_cast<unsigned char*>(dest);
    const volatile auto* in = static_cast<const volatile unsigned char*>(slot);
    for (std::size_t i = 0; i < size; ++i)
        out[i] = in[i];
}
