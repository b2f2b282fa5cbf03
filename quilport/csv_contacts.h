// Contacts as CSV. The export has the column names of the common mail programs (the layout
// they all import), with the four dates in columns of this program's own; the import knows that
// layout, the common web address book's old and new layouts and the mail programs' layouts by
// their header rows, and takes rows without a header in the export's column order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/records.h"
#include "quilport/incoming.h"

// The header row of the export.
const std::vector<std::string>& csv_export_columns();

// One exported row for the contact.
void put_contact_row(std::string& out, const profile& rec);

// The contacts of a CSV file. A header row is recognised by at least two column names it
// knows (or one, alone in the row); its other columns are left out. An unknown first row is an
// error unless it has the export's number of columns.
// Read a row at a time: each contact goes to `take` as its row ends.
read_result read_csv_contacts(text_lines& in, const contact_sink& take);
incoming_file read_csv_contacts(std::string_view text);
