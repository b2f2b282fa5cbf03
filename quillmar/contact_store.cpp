/*
 * Copies in blocks of up to 4096 bytes. The target is emptied before the source opens, so the
 * names must differ.
 */
#include "quillmar/contact_store.h"

#include "platform/files.h"

void copy_file(const char* from_name, const char* to_name)
{
    dos_file to(to_name, "wb");
    dos_file from(from_name, "rb");
    if (!to.is_open() || !from.is_open())
        return;
    char buff[4096];
    while (std::size_t got = from.read(buff, sizeof buff))
        if (!to.write(buff, got))
            return;
}
