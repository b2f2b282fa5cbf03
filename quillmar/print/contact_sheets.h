// Print menu entry 2: contact sheets, one line per chosen field, for all contacts, a range of
// them or one contact after another.
#pragma once

#include <cstdint>

void print_contacts();

// The sheet of record `num` to the open printer: each field `ok` selects, with its label. The
// sheet is kept on one page unless `split_records_over_pages` is 1. False when the user gave
// the printer up at a page break: the report writes nothing more.
bool print_record(uint32_t num);

// The selection of fields every opening of the screen starts from, and all or none of them.
void initialize_permissions();
void set_all_permissions(char s);
