// Whole files replaced at once, for the changes that write a file anew rather than shift its
// records: the new content is written beside it as the scratch file, flushed to the disk, and
// renamed over it, so the disk holds either the old file or the whole new one. The scratch file
// is left behind empty, as the record file changes leave it.
#pragma once

#include <cstdint>
#include <string>

#include "core/record_file.h"

// Rewrites the file as the `count` records at `records` (count x size bytes); a partial tail of
// the old file stays at the end. False, with the record file untouched, when the new file could
// not be written whole.
bool replace_records(const record_file& file, const void* records, uint32_t count);

// Makes `to` a byte-for-byte copy of `from` (empty when `from` cannot be opened), through
// `scratch`, so `to` is never half a copy.
bool copy_whole_file(const std::string& from, const std::string& to, const std::string& scratch);
