/*
 * Builds the new content in a scratch file inside a critical section, then passes it to a shared
 * last step that syncs, closes and renames it over the target. Each write's result travels along,
 * so after a failed write the rename is skipped and the scratch is emptied. The file being read is
 * closed before that rename.
 */
#include "core/whole_file.h"

#include "platform/files.h"
#include "platform/termination.h"

namespace {
// Syncs the scratch file and gives it the name `to`; on failure the scratch is emptied and `to`
// stays as it was.
bool put_in_place(dos_file& scratch, bool written, const std::string& scratch_name,
                  const std::string& to)
{
    // The sync has to precede the rename, or `to` could name content that is not yet on the disk.
    written = written && scratch.sync();
    scratch.close();
    if (written && record_file_before_replace)
        record_file_before_replace();
    if (!written || !dos_replace(scratch_name, to)) {
        empty_file(scratch_name);
        return false;
    }
    return empty_file(scratch_name);
}
}  // namespace

bool replace_records(const record_file& file, const void* records, uint32_t count)
{
    critical_section whole_change;
    dos_file old_file(file.name, "rb");
    long old_length = old_file.is_open() ? old_file.length() : 0;
    // With size 100 and length 250 the tail is 50 bytes, copied from offset 200; a missing file
    // has length 0 and no tail.
    long tail = old_length % static_cast<long>(file.size);
    dos_file scratch(file.scratch, "wb");
    if (!scratch.is_open())
        return false;
    bool written = scratch.write(records, static_cast<std::size_t>(count) * file.size);
    if (written && tail > 0)
        written = scratch.copy_from(old_file, old_length - tail, tail);
    old_file.close();
    return put_in_place(scratch, written, file.scratch, file.name);
}

bool copy_whole_file(const std::string& from, const std::string& to, const std::string& scratch)
{
    critical_section whole_copy;
    dos_file source(from, "rb");
    dos_file copy(scratch, "wb");
    if (!copy.is_open())
        return false;
    bool written = !source.is_open() || copy.copy_from(source, 0, source.length());
    source.close();
    return put_in_place(copy, written, scratch, to);
}
