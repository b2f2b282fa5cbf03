// quillmar/store/: the contact manager's files (contacts, events, the name list, the family's
// file names) and the deletion question. It uses the manager's state and help and the shared
// layers, nothing of the editors, forms or screens.
//
// The contact file of the current family and the files derived from it.
//
// The contact file (data_file) is a headerless sequence of 431-byte `profile` records kept in
// company order; its company name list (list_file) has one 52-byte line per record: the 49
// characters of the company, CR, CR, LF. Every operation opens what it needs and closes it
// again, and works on the globals of quillmar/state.h: `record`, `current`, `total`,
// `new_data_file` and the file names.
//
// Whatever changes the order or the number of records (an insertion before the end, a
// re-placement, a deletion) writes the new sequence to a file of its own beside the contact file,
// flushes it to the disk and renames it over the contact file, so a crash leaves either the old
// file or the whole new one; temp_file is left behind empty. A change that fails is refused
// through the FILE ERROR window and leaves the files as they were. A partial record at the end of
// a damaged file is never counted and stays at the end.
//
// The list is derived data and may be rewritten in place. It counts as current while the stamps
// of both files and the run's change count are what its last writing saw; a change made while it
// is current edits only the lines it moves, and anything else (another program's change, a failed
// write) leaves it to be rebuilt whole from the contact file.
#pragma once

#include <cstdint>
#include <vector>

#include "core/records.h"
#include "platform/files.h"

// Reads record n (1 <= n <= total) into `record` and puts the field terminators back.
void load_record(uint32_t n);

// The contacts one after another from the first, read in large blocks: a pass over every contact
// (the printed list) costs a read a block, not an open and a read a contact.
class contact_reader {
public:
    contact_reader();
    // Puts the next whole record into `out`, its field terminators back as load_record puts
    // them; false, with `out` as it was, past the last one.
    bool next(profile& out);

private:
    dos_file file_;
    std::vector<char> block_;
    std::size_t at_ = 0, end_ = 0;
};

// Inserts `record` at its sorted place and sets `current` to its number (the first contact of a
// family leaves `current` as the caller set it). The caller adds 1 to `total`. False, with the
// file unchanged, when it could not be written or the company list it places by could not be
// rebuilt.
bool save_record();

// Writes `record` over record `current`: the edit changed nothing the order depends on.
bool rewrite_record();

// Puts `record`, whose company was changed, at its new place instead of the old version at
// `current`, gives its events the new company name and sets `current` to its new number. The
// family's rename journal holds the intent until the events carry the new name.
bool move_record();

// Deletes record `current`; `total` goes down by one and `current` stays at most `total`. With
// no contact left `new_data_file` is 1 and `current` 0. `record` is left holding the last
// surviving record of the file.
bool delete_record();

// Makes the company name list that of the contact file: rebuilt over the old one in place and cut
// to its length, or nothing at all when the last rebuild was of the contact file as it stands
// (same stamps, no change by this run since). False, with `list_stale` set, when it could not
// (the FILE ERROR window has said why).
bool list_companies();

// The number of the first contact whose company, as the list gives it, equals `company` exactly
// (case and blanks count), or 0. A list that may be stale is rebuilt first; when it cannot be,
// the contact file is searched.
uint32_t find_company(const char* company);

// The number of the first line of the list whose company equals `record`'s exactly (case and
// blanks count), or 0. Finding one sets `help_scr` to the help page about duplicate names. A
// list that may be stale is rebuilt first; when it cannot be, the contact file is searched.
uint32_t check_duplicate();

// The permission bits of files derived from the contact file (the list, the family screens'
// files): the contact file's own, so a family the user keeps private stays private.
unsigned data_file_mode();

// Replaces the whole content of `to_name` with that of `from_name`, creating it if needed; when
// `from_name` cannot be opened, `to_name` is left empty. The copy is written under a name of its
// own and renamed over `to_name` (copy_over): a copy that fails (a full disk) leaves `to_name` as
// it was, and `to_name` is never a mix of two versions. False when it could not be made.
bool copy_file(const char* from_name, const char* to_name);
