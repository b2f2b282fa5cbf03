// Files of fixed-size records with no header: record n (1-based) starts at byte (n - 1) x size.
//
// Changes that shift records never do it in place. The new sequence is written to a scratch file
// beside the record file, flushed to the disk, and then takes the record file's name in one
// rename, so at every moment the disk holds either the old file or the whole new one. The scratch
// file is left behind empty. Bytes after the last whole record of a damaged file are kept at the
// end.
#pragma once

#include <cstdint>
#include <string>

struct record_file {
    std::string name;     // DOS name of the record file
    std::string scratch;  // DOS name of the scratch file, in the same directory
    uint32_t size;        // bytes per record
};

// Whole records in the file (0 when it does not exist).
uint32_t record_count(const record_file& file);

// Reads record n into `out` (size bytes); false when it is not there whole.
bool read_record(const record_file& file, uint32_t n, void* out);
// Writes record n in place, or appends it when n is one past the last record.
bool write_record(const record_file& file, uint32_t n, const void* in);

// One change to the sequence of records. `removed` is the number of the record taken out (0:
// none); `inserted`, when given, becomes record number `inserted_at` of the new sequence.
struct record_change {
    uint32_t removed = 0;
    const void* inserted = nullptr;
    uint32_t inserted_at = 0;
};

// Rewrites the file with the change applied, through the scratch file. False, with the record
// file untouched, when the new sequence could not be written whole.
bool change_records(const record_file& file, const record_change& change);
// Makes `in` record n. One past the last record of a file without a partial tail it is simply
// appended; anywhere else the records after it shift through change_records.
bool insert_record(const record_file& file, uint32_t n, const void* in);

// Called after the new sequence is on the disk and before it takes the record file's name; tests
// end the process here to see what a crash at that moment leaves.
extern void (*record_file_before_replace)();

// Creates or empties a file.
bool empty_file(const std::string& dos_name);
