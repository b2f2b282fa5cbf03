// A sync's items as the server keeps them: contacts as vCards, events as iCalendar objects.
// What comes from the server is read by the import's rules, so a card synced in is the contact
// the same card imported would be; what goes out is what the export writes.
#pragma once

#include <string>
#include <vector>

#include "core/records.h"
#include "quilport/event_import.h"

// The contact of one card, with its UID ("" when it has none) and what of it did not go over
// as it was. False when the text holds no card (then `problems` says why).
bool card_contact(const std::string& card, profile& rec, std::string& uid,
                  std::vector<std::string>& problems);

// A new card for `rec`, as the export writes it, with the UID `uid`.
std::string new_card(const profile& rec, const std::string& uid, const std::string& uid_key);

// `card` (the server's) brought to `rec`: only the properties that hold a field that changed
// (ORG; FN and N; the ADR the contact took; the TEL of a changed phone, direct line or fax;
// NOTE; the four dates) are written again; every other line is kept byte for byte: e-mail
// addresses, photos, birthdays, the UID, properties of other programs.
std::string updated_card(const std::string& card, const profile& rec, const std::string& uid_key);

// The event of one calendar object, read against the family's companies. `done` when it is a
// to-do marked completed or cancelled; false when it gives no event (why in `problems`).
bool calendar_event(const std::string& object, const company_index& companies, e& rec,
                    std::string& uid, bool& done, std::vector<std::string>& problems);

// A calendar object of one all-day VEVENT (a VTODO with `todo`) for `rec` with the UID `uid`;
// "" when its date is none the export can write, and then `why` says so.
std::string event_object(const e& rec, const std::string& uid, bool todo,
                         const std::string& uid_key, std::string& why);
