// Files of fixed-size records with no header: record n (1-based) starts at byte (n - 1) x size.
//
// Changes that shift records never do it in place. The new sequence is written to a file of its
// own beside the record file (created exclusively under a fresh name, with the record file's
// mode and owner), flushed to the disk, and then takes the record file's name in one rename, so
// at every moment the disk holds either the old file or the whole new one. A record file that is
// a symlink is replaced at the link's target, so the link stays a link. The shared scratch file
// (temp.tmp) is left behind empty, as the old program left it; that is no part of the change,
// so a scratch file that cannot be emptied is left as it is, with no fault window. Bytes after the
// last whole record of a damaged file are kept at the end.
//
// A change that fails leaves the files as they were: a record file this user may not write is
// not replaced, a record file that cannot be opened is never taken for an empty one, and a
// record that could not be appended whole is cut off again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/files.h"

struct record_file {
    std::string name;     // DOS name of the record file
    std::string scratch;  // DOS name of the shared scratch file, emptied after each change
    uint32_t size;        // bytes per record
};

// Whole records in the file (0 when it does not exist).
uint32_t record_count(const record_file& file);

// Reads record n into `out` (size bytes); false when it is not there whole.
bool read_record(const record_file& file, uint32_t n, void* out);
// Writes record n in place, or appends it when n is one past the last record (a missing file gets
// its record 1). Never truncates: on failure the file has its old bytes and length again.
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

// Replaces the whole content of `dos_name` with `size` bytes the same crash-safe way. A file made
// new is made like the host file `model` where one is given (the contact file of a family's first
// event file), else as a new file (dos_new_file_mode).
bool replace_file(const std::string& dos_name, const void* bytes, std::size_t size,
                  const std::string& model = "");
// The new content of a file being replaced, handed over piece by piece and written in blocks of
// 1 MiB, so a file made of many small pieces (records, list lines) takes few write calls and is
// never held whole. A piece as large as a block goes out as it is, without a copy.
class block_writer {
public:
    explicit block_writer(dos_file& out) : out_(out) {}
    block_writer(const block_writer&) = delete;
    block_writer& operator=(const block_writer&) = delete;

    // False once any write has failed; what comes after it is dropped.
    bool put(const void* bytes, std::size_t size);
    // Writes what is still gathered; false when that or any write before it failed.
    bool finish();

private:
    static constexpr std::size_t block_size = 1 << 20;
    dos_file& out_;
    std::string block_;
    bool failed_ = false;
};

// What fills a replacement: true when the whole content went into the writer.
using content_filler = std::function<bool(block_writer&)>;

// As replace_file, the content given by `fill` instead of held in one piece. `size`, when known,
// sets the new file's blocks aside first (reserve).
bool replace_file_by(const std::string& dos_name, const content_filler& fill,
                     const std::string& model = "", long size = 0);
// As replace_own_file, the content given by `fill`.
bool replace_own_file_by(const std::string& dos_name, const content_filler& fill,
                         const std::string& model = "", long size = 0);
// As replace_file, for a file only the program makes (a journal, a company list): a symlink at
// its name is replaced itself, never followed to a file elsewhere. The new file is made like the
// host file `model` where one is given (the contact file a list is made from).
bool replace_own_file(const std::string& dos_name, const void* bytes, std::size_t size,
                      const std::string& model = "");
// As replace_own_file, the new file readable and writable by this user alone.
bool replace_private_file(const std::string& dos_name, const void* bytes, std::size_t size);

// Makes `to_name` a copy of `from_name` in one replacement, as replace_file does: a `from_name`
// that is not there gives an empty file, one that is there but cannot be read gives false with
// `to_name` as it was. The copy gets the mode bits and, where permitted, the owner of `from_name`
// (`new_mode` when it is not there). `to_name` is a file of the program's own (a backup): a
// symlink at its name is replaced, never followed. `copied`, when given, receives the stamp of
// the source as it was read.
bool copy_over(const std::string& from_name, const std::string& to_name,
               unsigned new_mode = dos_new_file_bits, dos_stamp* copied = nullptr);

// copy_over, with the flush and the rename left until the screen is drawn (dos_when_drawn), as
// nothing on the screen waits for them: the flush runs off the screen's thread, the rename and any
// fault window on it. `done` is called then, with whether the copy took the name (a copy that
// could not is removed) and the source's stamp as it was read. False, with nothing left to do,
// when the copy could not be written.
bool copy_over_when_drawn(const std::string& from_name, const std::string& to_name,
                          std::function<void(bool took_name, const dos_stamp& copied)> done);

// What a file derived from another (a copy, a list) was made from, to tell whether it is still
// current without reading either: the source's stamp as it was read, the derived file's own stamp
// once written, a count of the changes the program made to the source (for what the stamps
// cannot see) and a count the derived content depends on. `made` is false until it was made.
struct derived_stamp {
    bool made = false;
    dos_stamp source, result;
    uint64_t changes = 0;
    uint64_t records = 0;

    bool operator==(const derived_stamp&) const = default;
};

// Called by change_records after the new sequence is on the disk and before it takes the record
// file's name, and right after it has taken it; tests end the process here to see what a crash at
// that moment leaves.
extern void (*record_file_before_replace)();
extern void (*record_file_after_replace)();

// Creates or empties a file of the program's own, never writing through a symlink planted there;
// it gets the permission bits `new_mode` (a new one, or one of this user's).
bool empty_file(const std::string& dos_name, unsigned new_mode = dos_new_file_bits);
// Creates or empties the shared scratch file, never writing through a symlink planted there.
bool empty_scratch(const std::string& dos_name);
