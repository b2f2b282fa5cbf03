// Contacts as vCard 3.0 cards.
#pragma once

#include <string>

#include "core/records.h"

// One card for the contact: ORG the company, FN the contact person (the company when there is
// none), ADR, the main phone, the direct line (a second TEL in the group X-QUILLMAR-DIRECT), the
// fax, NOTE, the four dates as X-QUILLMAR-INITIAL, -WRITTEN, -NEXT and -LAST, and a UID made from
// `uid_key` (uid_key_of: the data directory's identifier and the family) and the company, so it
// stays the same from one export to the next and is no other installation's.
std::string vcard_of(const profile& rec, const std::string& uid_key);
