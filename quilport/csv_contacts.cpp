#include "quilport/csv_contacts.h"

#include <cctype>
#include <map>
#include <optional>

#include "core/text.h"
#include "quilport/csv.h"
#include "quilport/text_codec.h"

namespace {
// What a column holds. Address parts and phones of the numbered groups of the web address book
// ("Phone 2 - Value", "Address 1 - City") carry their group's number beside.
enum class role {
    company,
    person,  // the whole name of the contact person
    first,
    middle,
    last,
    notes,
    date_initial,
    date_written,
    date_next,
    date_last,
    street,
    street_2,
    city,
    state,
    zip,
    address_kind,  // "Work", "Home" of a numbered address
    phone,         // a phone whose kind the column name gives
    phone_kind_of_group,
    phone_of_group,
    email,
    web,
    title,
    ignored,  // says nothing that is lost: an e-mail's display name or type, a phone's label
};

// The role says where a cell goes, the group which cells belong to one address or numbered phone.
// Adding 100 keeps numbered groups clear of 0 and 1, so "address 1" becomes 101 and is not taken
// for the home address.
struct column {
    role what;
    int group = 0;                       // address group: 0 business, 1 home, 100 + n numbered
    phone_kind kind = phone_kind::work;  // for role::phone
};

// Column names of the layouts the import knows, lower case.
const std::map<std::string, column>& named_columns()
{
    static const std::map<std::string, column> names = {
        // This program's export, which is the mail programs' layout.
        {"company", {role::company}},
        {"first name", {role::first}},
        {"middle name", {role::middle}},
        {"last name", {role::last}},
        {"business street", {role::street, 0}},
        {"business street 2", {role::street_2, 0}},
        {"business street 3", {role::street_2, 0}},
        {"business city", {role::city, 0}},
        {"business state", {role::state, 0}},
        {"business postal code", {role::zip, 0}},
        {"business phone", {role::phone, 0, phone_kind::work}},
        {"business phone 2", {role::phone, 0, phone_kind::direct}},
        {"company main phone", {role::phone, 0, phone_kind::work}},
        {"primary phone", {role::phone, 0, phone_kind::work}},
        {"business fax", {role::phone, 0, phone_kind::fax}},
        {"mobile phone", {role::phone, 0, phone_kind::mobile}},
        {"car phone", {role::phone, 0, phone_kind::mobile}},
        {"home phone", {role::phone, 0, phone_kind::home}},
        {"home phone 2", {role::phone, 0, phone_kind::home}},
        {"other phone", {role::phone, 0, phone_kind::other}},
        {"home fax", {role::phone, 0, phone_kind::home_fax}},
        {"other fax", {role::phone, 0, phone_kind::fax}},
        {"home street", {role::street, 1}},
        {"home street 2", {role::street_2, 1}},
        {"home city", {role::city, 1}},
        {"home state", {role::state, 1}},
        {"home postal code", {role::zip, 1}},
        {"notes", {role::notes}},
        {"e-mail address", {role::email}},
        {"e-mail 2 address", {role::email}},
        {"e-mail 3 address", {role::email}},
        {"e-mail display name", {role::ignored}},
        {"e-mail 2 display name", {role::ignored}},
        {"e-mail 3 display name", {role::ignored}},
        {"web page", {role::web}},
        {"job title", {role::title}},
        {"primary email", {role::email}},
        {"secondary email", {role::email}},
        {"web page 1", {role::web}},
        {"organization 1 - title", {role::title}},
        {"organization 1 - type", {role::ignored}},
        {"quillmar initial", {role::date_initial}},
        {"quillmar written", {role::date_written}},
        {"quillmar next", {role::date_next}},
        {"quillmar last", {role::date_last}},
        // The other mail program's layout.
        {"display name", {role::person}},
        {"organization", {role::company}},
        {"work phone", {role::phone, 0, phone_kind::work}},
        {"fax number", {role::phone, 0, phone_kind::fax}},
        {"mobile number", {role::phone, 0, phone_kind::mobile}},
        {"pager number", {role::phone, 0, phone_kind::other}},
        {"work address", {role::street, 0}},
        {"work address 2", {role::street_2, 0}},
        {"work city", {role::city, 0}},
        {"work state", {role::state, 0}},
        {"work zipcode", {role::zip, 0}},
        {"home address", {role::street, 1}},
        {"home address 2", {role::street_2, 1}},
        {"home zipcode", {role::zip, 1}},
        // The web address book, old layout ("Name", "Given Name", ...) and new ("Organization
        // Name"); its numbered groups are read by numbered_column.
        {"name", {role::person}},
        {"given name", {role::first}},
        {"additional name", {role::middle}},
        {"family name", {role::last}},
        {"organization name", {role::company}},
        {"organization 1 - name", {role::company}},
    };
    return names;
}

// "phone 2 - value", "address 1 - city": the web address book's numbered groups.
std::optional<column> numbered_column(const std::string& name)
{
    // The web address book's e-mail addresses and web sites: "E-mail 1 - Value".
    for (const auto& [group, what] : {std::pair{"e-mail ", role::email}, {"website ", role::web}}) {
        std::size_t dash = name.find(" - ");
        if (name.starts_with(group) && dash != std::string::npos)
            return column{name.ends_with(" - value") ? what : role::ignored};
    }
    for (const char* group : {"phone ", "address "}) {
        std::size_t prefix = std::char_traits<char>::length(group);
        std::size_t dash = name.find(" - ");
        if (name.compare(0, prefix, group) != 0 || dash == std::string::npos || dash == prefix)
            continue;
        std::string number = name.substr(prefix, dash - prefix);
        // The address book numbers its groups from 1 upwards; a longer number is no group of
        // its, and would not fit an int.
        if (number.size() > 4 || number.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        int n = std::stoi(number);
        std::string part = name.substr(dash + 3);
        bool phone = group[0] == 'p';
        if (phone && part == "value")
            return column{role::phone_of_group, 100 + n};
        if (phone && (part == "type" || part == "label"))
            return column{role::phone_kind_of_group, 100 + n};
        const std::map<std::string, role> parts = {
            {"street", role::street},      {"extended address", role::street_2},
            {"city", role::city},          {"region", role::state},
            {"postal code", role::zip},    {"type", role::address_kind},
            {"label", role::address_kind},
            {"formatted", role::ignored},  // the same address in one text
        };
        if (!phone && parts.count(part))
            return column{parts.at(part), 100 + n};
    }
    return std::nullopt;
}

std::optional<column> column_named(const std::string& cell)
{
    std::string name = lower(trimmed(cell));
    if (auto found = named_columns().find(name); found != named_columns().end())
        return found->second;
    return numbered_column(name);
}

// The export's columns, in order; rows without a header are read by these.
const std::vector<std::string> export_columns = {
    "Company",
    "First Name",
    "Last Name",
    "Business Street",
    "Business City",
    "Business State",
    "Business Postal Code",
    "Business Phone",
    "Business Phone 2",
    "Business Fax",
    "Notes",
    "Quillmar Initial",
    "Quillmar Written",
    "Quillmar Next",
    "Quillmar Last",
};

phone_kind kind_named(const std::string& label)
{
    std::string name = lower(trimmed(label));
    auto has = [&](const char* word) { return name.find(word) != std::string::npos; };
    if (has("fax"))
        return has("home") ? phone_kind::home_fax : phone_kind::fax;
    if (has("mobile") || has("cell"))
        return phone_kind::mobile;
    if (name.empty() || has("work") || has("main") || has("business"))
        return phone_kind::work;
    return has("home") ? phone_kind::home : phone_kind::other;
}

// The web address book puts several values of one kind in one cell, separated by " ::: ".
std::vector<std::string> values_in(const std::string& cell)
{
    std::vector<std::string> values;
    std::string rest = cell;
    while (!rest.empty()) {
        std::size_t split = rest.find(" ::: ");
        if (std::string one = trimmed(rest.substr(0, split)); !one.empty())
            values.push_back(one);
        rest = split == std::string::npos ? "" : rest.substr(split + 5);
    }
    return values;
}

void add_extras(role what, const std::string& cell, const std::string& column_name,
                std::vector<notes_extra>& extras)
{
    extra_kind kind = what == role::email ? extra_kind::email
                      : what == role::web ? extra_kind::web
                                          : extra_kind::title;
    for (const std::string& value : values_in(cell))
        extras.push_back({kind, value, "column \"" + column_name + "\""});
}

// One address while its cells are collected. any() leaves kind out, so a group with only a "Work"
// label is not an address.
struct address_parts {
    std::string street, street_2, city, state, zip, kind;
    bool any() const { return !(street + street_2 + city + state + zip).empty(); }
};

incoming_contact contact_of(const csv_row& row, int number, const std::vector<std::string>& header,
                            const std::vector<std::optional<column>>& columns)
{
    incoming_contact out;
    out.line = row.line;
    out.number = number;
    std::string company, person, first, middle, last;
    std::vector<phone_candidate> phones;
    std::map<int, address_parts> addresses;
    std::map<int, std::pair<std::string, std::string>> group_phones;  // kind, value
    constexpr std::pair<role, field_index> dates[] = {{role::date_initial, f_initial},
                                                      {role::date_written, f_written},
                                                      {role::date_next, f_next},
                                                      {role::date_last, f_last}};
    for (std::size_t i = 0; i < columns.size() && i < row.cells.size(); ++i) {
        if (!columns[i]) {
            // Every contact of the web address book is in its group "* myContacts".
            if (std::string value = trimmed(row.cells[i]);
                !value.empty() && value != "* myContacts")
                out.problems.push_back("column \"" + header[i] + "\" \"" + value +
                                       "\" not brought in: a contact has no field for it");
            continue;
        }
        const column& c = *columns[i];
        const std::string& cell = row.cells[i];
        address_parts& address = addresses[c.group];
        switch (c.what) {
        case role::company:
            if (company.empty())
                company = cell;
            break;
        case role::person: person = cell; break;
        case role::first: first = cell; break;
        case role::middle: middle = cell; break;
        case role::last: last = cell; break;
        case role::notes: out.values[f_notes] = cell; break;
        case role::street: address.street = cell; break;
        case role::street_2:
            address.street_2 += (address.street_2.empty() || cell.empty() ? "" : ", ") + cell;
            break;
        case role::city: address.city = cell; break;
        case role::state: address.state = cell; break;
        case role::zip: address.zip = cell; break;
        case role::address_kind: address.kind = cell; break;
        case role::phone:
            if (!cell.empty())
                phones.push_back({cell, c.kind, "column \"" + header[i] + "\""});
            break;
        case role::phone_kind_of_group: group_phones[c.group].first = cell; break;
        case role::phone_of_group: group_phones[c.group].second = cell; break;
        case role::email:
        case role::web:
        case role::title: add_extras(c.what, cell, header[i], out.extras); break;
        case role::ignored: break;
        default:
            for (const auto& [date, field] : dates)
                if (c.what == date)
                    out.values[field] = cell;
        }
    }
    for (const auto& [group, entry] : group_phones)
        for (const std::string& one : values_in(entry.second))
            phones.push_back({one, kind_named(entry.first),
                              "phone " + std::to_string(group - 100) + " (" + entry.first + ")"});
    std::vector<address_candidate> candidates;
    for (const auto& [group, a] : addresses) {
        if (!a.any())
            continue;
        std::string street = a.street;
        if (!a.street_2.empty())
            street += (street.empty() ? "" : ", ") + a.street_2;
        bool work = group == 0 ||
                    (group > 100 && kind_named(a.kind) == phone_kind::work && !a.kind.empty());
        std::string label = group == 0   ? "business address"
                            : group == 1 ? "home address"
                                         : "address " + std::to_string(group - 100);
        candidates.push_back({street, a.city, a.state, a.zip, work, label, {}});
    }
    std::string parts = join_name({first, middle, last});
    // A display name that only repeats the organisation names no person: the first and last
    // names do, when there are any.
    if (person == company)
        person = parts;
    take_names(company, person.empty() ? parts : person, out);
    take_address(candidates, out);
    take_phones(phones, out);
    return out;
}

}  // namespace

const std::vector<std::string>& csv_export_columns() { return export_columns; }

void put_contact_row(std::string& out, const profile& rec)
{
    const contact_values v = values_of(rec);
    name_parts name = split_name(v[f_contact]);
    put_csv_row(out, {v[f_company], name.first, join_name({name.last, name.suffix}), v[f_street], v[f_city], v[f_state],
                      v[f_zip], v[f_phone], v[f_direct], v[f_fax], v[f_notes], v[f_initial],
                      v[f_written], v[f_next], v[f_last]});
}

namespace {
// How the rows are read: decided by the first row.
struct row_layout {
    std::vector<std::string> header;
    std::vector<std::optional<column>> columns;
    int first_number = 1;  // the number the first contact row gets: 0 when the first row is one
};

int known_columns(const std::vector<std::string>& cells)
{
    int known = 0;
    for (const std::string& cell : cells)
        known += column_named(cell) ? 1 : 0;
    return known;
}

// Whether the first line is a header whose names the semicolon separates and the comma does not.
bool semicolon_header(std::string_view line)
{
    csv_rows by_comma, by_semicolon;
    by_semicolon.use_separator(';');
    return by_semicolon.add(line, 1) && known_columns(by_semicolon.row().cells) >= 2 &&
           !(by_comma.add(line, 1) && known_columns(by_comma.row().cells) >= 2);
}

// The first row's layout: a header the import knows, or the export's columns when the row is
// one of them. Empty `error` when it is either.
row_layout layout_of(const csv_row& first, std::string& error)
{
    row_layout layout{first.cells, {}, 0};
    const int known = known_columns(layout.header);
    for (const std::string& cell : layout.header)
        layout.columns.push_back(column_named(cell));
    // One known name is a header only when the row holds nothing else.
    if (known >= 2 || known >= static_cast<int>(layout.header.size()))
        return layout;
    if (layout.header.size() != export_columns.size()) {
        error = "the first row is no header this program knows, and it does not have the " +
                std::to_string(export_columns.size()) + " columns of its own layout";
        return layout;
    }
    layout.header = export_columns;
    layout.columns.clear();
    for (const std::string& name : export_columns)
        layout.columns.push_back(column_named(name));
    layout.first_number = 1;
    return layout;
}
}  // namespace

read_result read_csv_contacts(text_lines& in, const contact_sink& take)
{
    csv_rows rows;
    std::optional<row_layout> layout;
    int number = 0;
    std::string line;
    while (in.next(line)) {
        if (in.number() == 1 && semicolon_header(to_utf8(line)))
            rows.use_separator(';');
        // Each line on its own: UTF-8, or Windows-1252 where it is not valid UTF-8.
        if (!rows.add(to_utf8(line), in.number())) {
            if (!rows.error().empty())
                return {rows.error(), rows.error_line()};
            continue;
        }
        const csv_row& row = rows.row();
        if (!layout) {
            std::string error;
            layout = layout_of(row, error);
            if (!error.empty())
                return {error, row.line};
            number = layout->first_number;
            if (number == 0) {
                number = 1;
                continue;  // the header row
            }
        }
        for (std::size_t i = layout->header.size(); i < row.cells.size(); ++i)
            if (!row.cells[i].empty())
                return {"the row has " + std::to_string(row.cells.size()) + " cells, the header " +
                            std::to_string(layout->header.size()),
                        row.line};
        take(contact_of(row, number++, layout->header, layout->columns));
    }
    if (!in.error().empty())
        return {in.error(), in.number()};
    if (!rows.finish())
        return {rows.error(), rows.error_line()};
    return {};
}

incoming_file read_csv_contacts(std::string_view text)
{
    return read_whole_text(text, read_csv_contacts);
}
