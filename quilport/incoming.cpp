#include "quilport/incoming.h"

namespace {
bool any_voice(phone_kind kind) { return kind != phone_kind::fax; }

std::string joined(const std::vector<std::string>& parts)
{
    std::string out;
    for (const std::string& part : parts)
        if (!part.empty())
            out += (out.empty() ? "" : ", ") + part;
    return out;
}
}  // namespace

void take_phones(const std::vector<phone_candidate>& phones, incoming_contact& out)
{
    std::vector<bool> used(phones.size(), false);
    auto take = [&](field_index field, auto wanted) {
        if (!out.values[field].empty())
            return;
        for (std::size_t i = 0; i < phones.size(); ++i)
            if (!used[i] && wanted(phones[i].kind)) {
                out.values[field] = phones[i].number;
                used[i] = true;
                return;
            }
    };
    auto is = [](phone_kind wanted) {
        return [wanted](phone_kind kind) { return kind == wanted; };
    };
    take(f_fax, is(phone_kind::fax));
    take(f_direct, is(phone_kind::direct));
    take(f_phone, is(phone_kind::work));
    take(f_phone, is(phone_kind::other));
    take(f_direct, is(phone_kind::mobile));
    take(f_phone, any_voice);
    take(f_direct, any_voice);
    for (std::size_t i = 0; i < phones.size(); ++i)
        if (!used[i])
            out.problems.push_back(phones[i].label + " \"" + phones[i].number +
                                   "\" not brought in: no phone field left for it");
}

void take_address(const std::vector<address_candidate>& addresses, incoming_contact& out)
{
    const address_candidate* chosen = nullptr;
    for (const address_candidate& a : addresses)
        if (!chosen && a.work)
            chosen = &a;
    if (!chosen && !addresses.empty())
        chosen = &addresses.front();
    if (!chosen)
        return;
    for (const address_candidate& a : addresses)
        if (&a != chosen)
            out.problems.push_back(a.label + " \"" + joined({a.street, a.city, a.state, a.zip}) +
                                   "\" not brought in: a contact has one address");
    out.values[f_street] = chosen->street;
    out.values[f_city] = chosen->city;
    out.values[f_state] = chosen->state;
    out.values[f_zip] = chosen->zip;
}

void take_names(const std::string& company, const std::string& person, incoming_contact& out)
{
    if (company.empty()) {
        out.values[f_company] = person;
    } else {
        out.values[f_company] = company;
        out.values[f_contact] = person;
    }
}

incoming_file unreadable_file(int line, const std::string& message)
{
    incoming_file result;
    result.error = message;
    result.error_line = line;
    return result;
}

incoming_file read_whole_text(std::string_view text,
                              read_result (*reader)(text_lines&, const contact_sink&))
{
    incoming_file result;
    text_lines lines(text);
    read_result read =
        reader(lines, [&](incoming_contact&& in) { result.contacts.push_back(std::move(in)); });
    if (!read.error.empty())
        return unreadable_file(read.error_line, read.error);
    return result;
}
