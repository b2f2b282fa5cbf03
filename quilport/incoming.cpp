/*
 * Sorts the phones, addresses and names of one card or row into the fields of an incoming_contact,
 * and gathers what a streaming reader gives into an incoming_file. The three take functions fill
 * separate fields and share only the contact's `problems`, to which phones and addresses add what
 * found no place. Phones leave a field that already has a value alone; addresses and names
 * overwrite theirs.
 */
#include "quilport/incoming.h"

namespace {
bool is_voice(phone_kind kind) { return kind != phone_kind::fax && kind != phone_kind::home_fax; }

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
    // Marks by index the numbers already placed, so none fills two fields and the rest can be
    // reported at the end.
    std::vector<bool> used(phones.size(), false);
    auto take = [&](field_index field, auto wanted) {
        // The first call that finds a number settles the field, so the order of the calls below is
        // the order of preference.
        if (!out.values[field].empty())
            return;
        for (std::size_t i = 0; i < phones.size(); ++i)
            if (!used[i] && wanted(phones[i])) {
                out.values[field] = phones[i].number;
                used[i] = true;
                return;
            }
    };
    auto voices_left = [&] {
        std::size_t left = 0;
        for (std::size_t i = 0; i < phones.size(); ++i)
            left += !used[i] && is_voice(phones[i].kind) ? 1 : 0;
        return left;
    };
    auto is = [](phone_kind wanted) {
        return [wanted](const phone_candidate& p) { return p.kind == wanted; };
    };
    auto voice_but_home = [](const phone_candidate& p) {
        return is_voice(p.kind) && p.kind != phone_kind::home;
    };
    take(f_fax, is(phone_kind::fax));
    take(f_fax, is(phone_kind::home_fax));
    take(f_direct, is(phone_kind::direct));
    // Counts two because one voice number must remain for the main phone: a lone preferred work
    // number skips this and goes to f_phone.
    if (voices_left() >= 2)
        take(f_direct,
             [&](const phone_candidate& p) { return p.preferred && voice_but_home(p); });
    take(f_phone, is(phone_kind::work));
    take(f_phone, is(phone_kind::other));
    take(f_direct, is(phone_kind::mobile));
    take(f_phone, is(phone_kind::home));
    // Takes a second direct or mobile number: of two mobiles, the first is in f_direct by now and
    // the second lands here.
    take(f_phone, [](const phone_candidate& p) { return is_voice(p.kind); });
    take(f_direct, voice_but_home);
    // With two home numbers, the first is in f_phone and the second goes here; with three, two are
    // left, so f_direct stays empty and both are reported.
    if (voices_left() == 1)
        take(f_direct, is(phone_kind::home));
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
    // Compares by position, not content, so an exact duplicate of the chosen address is reported
    // too.
    for (const address_candidate& a : addresses)
        if (&a != chosen)
            out.problems.push_back(a.label + " \"" + joined({a.street, a.city, a.state, a.zip}) +
                                   "\" not brought in: a contact has one address");
    for (const std::string& part : chosen->left_out)
        out.problems.push_back(chosen->label + " " + part +
                               " not brought in: a contact's address has no field for it");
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
    // Returns a fresh result, which drops the contacts gathered before the error.
    if (!read.error.empty())
        return unreadable_file(read.error_line, read.error);
    return result;
}
