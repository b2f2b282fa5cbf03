// Any bytes as a vCard file and as a CSV file: the readers give contacts or an error, never a
// crash, and every contact an import would store holds only record text and comes back with
// the same bytes through both exports (unless a phone of it was cut to look like another one).
// The same bytes as an event file: the calendar is lines of at most 75 octets of UTF-8, each
// ended by CR LF.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "quilport/contact_values.h"
#include "quilport/csv.h"
#include "quilport/csv_contacts.h"
#include "quilport/ics_writer.h"
#include "quilport/import_merge.h"
#include "quilport/text_codec.h"
#include "quilport/vcard_reader.h"
#include "quilport/vcard_writer.h"

namespace {
void require(bool holds)
{
    if (!holds)
        __builtin_trap();
}

std::string bytes_of(const profile& rec)
{
    return {reinterpret_cast<const char*>(&rec), sizeof rec};
}

// Text fields hold blanks, printable ASCII and the code page's letters, and a NUL at the end.
void require_record_text(const profile& rec)
{
    const std::string bytes = bytes_of(rec);
    for (const contact_field& field : contact_fields) {
        require(bytes[field.offset + field.size - 1] == '\0');
        for (std::size_t i = field.offset; i + 1 < field.offset + field.size; ++i) {
            auto ch = static_cast<unsigned char>(bytes[i]);
            require((ch >= 32 && ch <= 126) || (ch >= 128 && ch <= 254));
        }
    }
}

// A phone cut to its field may read as ten digits that the next import puts into the template;
// records with such a number are left out of the round trip.
bool phones_as_an_import_keeps_them(const profile& rec)
{
    for (const char* phone : {rec.phone, rec.direct, rec.fax}) {
        std::string text(phone, 14);
        text.erase(text.find_last_not_of(' ') + 1);
        if (template_phone(text) != text)
            return false;
    }
    return true;
}

profile one_back(const incoming_file& in)
{
    require(in.error.empty() && in.contacts.size() == 1);
    import_plan plan = plan_import({}, in.contacts, "again", "card");
    require(plan.records.size() == 1);
    return plan.records[0];
}

void check(const incoming_file& in)
{
    if (!in.error.empty())
        return;
    import_plan plan = plan_import({}, in.contacts, "fuzz", "card");
    for (const profile& rec : plan.records) {
        require_record_text(rec);
        if (!phones_as_an_import_keeps_them(rec))
            continue;
        require(bytes_of(one_back(read_vcards(vcard_of(rec, "fuzz")))) == bytes_of(rec));
        std::string csv;
        put_csv_row(csv, csv_export_columns());
        put_contact_row(csv, rec);
        require(bytes_of(one_back(read_csv_contacts(csv))) == bytes_of(rec));
    }
}

void check_calendar(std::string_view bytes)
{
    std::vector<e> events(bytes.size() / sizeof(e));
    if (!events.empty())
        std::memcpy(events.data(), bytes.data(), events.size() * sizeof(e));
    for (e& ev : events)
        ev.date[12] = ev.company[49] = ev.comment[58] = '\0';
    std::vector<std::string> skipped;
    const std::string ics = calendar_of(events, {false, "fuzz", "20260101T000000Z"}, skipped);
    require(ics.size() >= 2 && ics.substr(ics.size() - 2) == "\r\n");
    for (std::size_t start = 0; start < ics.size();) {
        std::size_t end = ics.find("\r\n", start);
        require(end != std::string::npos);
        std::string_view line(ics.data() + start, end - start);
        require(line.size() <= 75 && line.find_first_of("\r\n") == std::string_view::npos);
        require(is_utf8(line));
        start = end + 2;
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    check(read_vcards(text));
    check(read_csv_contacts(text));
    check_calendar(text);
    return 0;
}
