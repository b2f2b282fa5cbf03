// The contact browser driven by any keys over a small family of three contacts and three
// events: whatever is typed, it must not crash, loop without reading a key, or leave windows
// open when it returns.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/headless.h"
#include "quillmar/screens/browser.h"
#include "quillmar/store/contact_store.h"
#include "quillmar/store/family_files.h"
#include "tests/fuzz/fuzz_drive.h"

namespace {
template <std::size_t n>
void set_field(char (&field)[n], const std::string& value)
{
    std::memset(field, ' ', n - 1);
    std::memcpy(field, value.data(), std::min(value.size(), n - 1));
    field[n - 1] = '\0';
}

profile contact(const std::string& company, const std::string& next)
{
    profile p;
    set_field(p.company, company);
    set_field(p.street, "1 " + company + " Street");
    set_field(p.city, "Springfield");
    set_field(p.state, "IL");
    set_field(p.zip, "62701");
    set_field(p.phone, "(217) 555-0100");
    set_field(p.contact, "Pat");
    set_field(p.direct, "");
    set_field(p.fax, "");
    set_field(p.initial, "01/02/26 Fri");
    set_field(p.written, "");
    set_field(p.next, next);
    set_field(p.last, "");
    set_field(p.notes, "Calls before noon.");
    return p;
}

e event(const std::string& company, const std::string& date, const std::string& comment)
{
    e rec;
    set_field(rec.date, date);
    set_field(rec.company, company);
    set_field(rec.comment, comment);
    return rec;
}

void write_family()
{
    const profile contacts[] = {contact("Able", ""), contact("Acme", "12/24/26 Thu"),
                                contact("Zeta", "")};
    const e events[] = {event("Acme", "12/01/26 Tue", "Call back"),
                        event("Able", "12/22/26 Tue", "Send the catalogue"),
                        event("Nobody", "01/05/27 Tue", "Unknown company")};
    write_file("quillmar/data/contacts.dat",
               std::string(reinterpret_cast<const char*>(contacts), sizeof contacts));
    write_file("quillmar/data/contacts.evn",
               std::string(reinterpret_cast<const char*>(events), sizeof events));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    headless_backend keys;
    // A 0 byte makes the next one a scan code, as the old keyboard gave extended keys.
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0 && i + 1 < size)
            keys.ext(data[++i]);
        else
            keys.key(data[i]);
    }
    fresh_program(keys);
    write_family();
    std::strcpy(family, "contacts");
    make_file_names();
    list_companies();
    current = 1;
    fillscr(7, 1, 177);
    try {
        edit_rec();
        require(pop_num == 0);
    } catch (const script_exhausted&) {
    } catch (const program_ended&) {
    }
    set_backend(nullptr);
    return 0;
}
