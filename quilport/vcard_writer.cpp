#include "quilport/vcard_writer.h"

#include <cctype>

#include "core/text.h"
#include "quilport/contact_values.h"
#include "quilport/content_lines.h"

namespace {
// In the order of the four date fields from f_initial on; the loop in vcard_of pairs them by
// index.
constexpr const char* date_properties[4] = {"X-QUILLMAR-INITIAL", "X-QUILLMAR-WRITTEN",
                                            "X-QUILLMAR-NEXT", "X-QUILLMAR-LAST"};

// Writes nothing for an empty value. It does not escape, so callers pass text already escaped.
void put(std::string& out, const std::string& name, const std::string& value)
{
    if (!value.empty())
        put_content_line(out, name + ":" + value);
}

// A number typed as free text that starts like a tel: address ("Tel: 555-1234") would be read
// as one; VALUE=text says it is text.
std::string tel(const std::string& name, const std::string& number)
{
    std::size_t start = number.find_first_not_of(' ');
    bool like_address = start != std::string::npos && upper(number.substr(start, 4)) == "TEL:";
    return like_address ? name + ";VALUE=text" : name;
}
}  // namespace

std::string vcard_of(const profile& rec, const std::string& uid_key)
{
    const contact_values v = values_of(rec);
    std::string out;
    put_content_line(out, "BEGIN:VCARD");
    put_content_line(out, "VERSION:3.0");
    put_content_line(out, "PRODID:-//Quillmar//quilport//EN");
    put(out, "UID", "urn:uuid:" + stable_uid(uid_key + '\0' + v[f_company]));
    bool person = !v[f_contact].empty();
    put_content_line(out, "FN:" + escape_text(person ? v[f_contact] : v[f_company]));
    name_parts name = split_name(v[f_contact]);
    put_content_line(out, "N:" + escape_text(name.last) + ";" + escape_text(name.first) + ";;;" +
                              escape_text(name.suffix));
    put(out, "ORG", escape_text(v[f_company]));
    if (!person)
        put_content_line(out, "X-ABShowAs:COMPANY");
    if (!(v[f_street] + v[f_city] + v[f_state] + v[f_zip]).empty())
        put_content_line(out, "ADR;TYPE=WORK:;;" + escape_text(v[f_street]) + ";" +
                                  escape_text(v[f_city]) + ";" + escape_text(v[f_state]) + ";" +
                                  escape_text(v[f_zip]) + ";");
    put(out, tel("TEL;TYPE=WORK,VOICE", v[f_phone]), escape_text(v[f_phone]));
    put(out, tel("X-QUILLMAR-DIRECT.TEL;TYPE=WORK,VOICE", v[f_direct]), escape_text(v[f_direct]));
    put(out, tel("TEL;TYPE=WORK,FAX", v[f_fax]), escape_text(v[f_fax]));
    // The notes rows that hold what a contact has no field for go out as their own properties
    // too; the note keeps them, so a card read back gives the same notes.
    for (const notes_extra& extra : extras_in_notes(v[f_notes])) {
        const char* property = extra.kind == extra_kind::email ? "EMAIL;TYPE=INTERNET"
                               : extra.kind == extra_kind::web ? "URL"
                                                               : "TITLE";
        put(out, property, escape_text(extra.value));
    }
    put(out, "NOTE", escape_text(v[f_notes]));
    for (std::size_t d = 0; d < 4; ++d)
        put(out, date_properties[d], escape_text(v[static_cast<field_index>(f_initial + d)]));
    put_content_line(out, "END:VCARD");
    return out;
}
