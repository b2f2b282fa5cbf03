#include "quilport/commands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <vector>

#include "core/record_file.h"
#include "platform/files.h"
#include "quilport/csv.h"
#include "quilport/csv_contacts.h"
#include "quilport/event_import.h"
#include "quilport/ics_reader.h"
#include "quilport/ics_writer.h"
#include "quilport/import_merge.h"
#include "quilport/installation_id.h"
#include "quilport/messages.h"
#include "quilport/vcard_reader.h"
#include "quilport/vcard_writer.h"

namespace {
constexpr int all_went_over = 0, some_left_out = 1, failed = 2;

int fail(const std::string& message)
{
    say_error(message);
    return failed;
}

// Why the export could not go where it was sent, as the user would put it.
std::string why_not_written(int error)
{
    switch (error) {
    case EISDIR: return "it is a directory";
    case ENXIO: return "a socket, or a device that is not there, takes no export";
    default: return std::strerror(error);
    }
}

// A file is replaced whole, beside it and renamed over it, so an export that fails leaves the
// file as it was. A device, a pipe or a terminal takes the bytes as it is: a file put in its
// place would take what every other program sends there.
bool put_output(const std::string& output, const std::string& text, std::string& why)
{
    if (output == "-")
        return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
               std::fflush(stdout) == 0;
    dos_file out;
    write_target_kind kind = out.open_output(output);
    if (kind == write_target_kind::file && out.error() == 0)
        return replace_file(output, text.data(), text.size());
    if (!out.is_open()) {
        why = ": " + why_not_written(out.error());
        return false;
    }
    return out.write(text.data(), text.size());
}

// The contacts of the input file, read a card or row at a time and each made into its record at
// once: the file is never held whole, however long it or a line of it is. The records go into a
// deque, which grows without moving them (a vector would hold twice their room while it grows).
read_result read_incoming(const import_request& request, dos_file& input,
                          std::deque<prepared_contact>& incoming)
{
    text_lines lines(input);
    auto take = [&](incoming_contact&& in) { incoming.push_back(prepare_contact(in, request.extras)); };
    return request.format == exchange_format::vcard ? read_vcards(lines, take)
                                                    : read_csv_contacts(lines, take);
}

// How many records went in, or would on a dry run: said only of those in the family.
void say_brought(const import_request& request, const char* records, std::size_t added,
                 std::size_t read, std::size_t before, std::size_t after)
{
    std::printf("%s %zu of %zu %s into family %s (%zu before, %zu after)\n",
                request.dry_run ? "Would bring" : "Brought", added, read, records,
                request.paths.family.c_str(), before, after);
    std::fflush(stdout);
}

int refuse_file(const import_request& request, const read_result& in)
{
    return fail(request.input + ":" + std::to_string(in.error_line) + ": " + in.error +
                "; nothing was changed");
}

// One of the three files is enough, so a family with events but no contact file still counts. This
// tells a mistyped name from a family with little in it.
bool family_exists(const family_paths& paths)
{
    return dos_exists(paths.contacts()) || dos_exists(paths.events()) || dos_exists(paths.list());
}
}  // namespace

int export_family(const export_request& request)
{
    const family_paths& paths = request.paths;
    if (!dos_exists(paths.data_dir))
        return fail("no data directory " + paths.data_dir);
    if (!family_exists(paths))
        return fail("no family " + paths.family + " in " + paths.data_dir);
    std::string uid_key;  // CSV has no UIDs
    if (request.format != exchange_format::csv) {
        std::string why_no_id;
        const std::string id = installation_id(paths.data_dir, why_no_id);
        if (id.empty())
            return fail(why_no_id + "; nothing was written");
        uid_key = uid_key_of(id, paths.family);
    }
    std::string text;
    std::vector<std::string> skipped;
    std::vector<e> events;
    std::vector<profile> contacts;
    if (request.format == exchange_format::ics) {
        if (!read_events(paths, events))
            return fail("cannot read " + paths.events());
        text = calendar_of(events, {request.todo, uid_key, utc_stamp_now()}, skipped);
    } else {
        if (!read_contacts(paths, contacts))
            return fail("cannot read " + paths.contacts());
        if (request.format == exchange_format::vcard) {
            for (const profile& rec : contacts)
                text += vcard_of(rec, uid_key);
        } else {
            put_csv_row(text, csv_export_columns());
            for (const profile& rec : contacts)
                put_contact_row(text, rec);
        }
    }
    std::string why;
    if (!put_output(request.output, text, why))
        return fail("cannot write " + request.output + why);
    report(skipped);
    return skipped.empty() ? all_went_over : some_left_out;
}

namespace {
// Events come in as contacts do: the whole file read and checked first, then under the lock
// checked against the family, the event file copied to the family's backup (.bke) and replaced
// in one rename. The items are held as read until the lock is taken: each is made into its
// record against the family's contacts as they are then.
int import_events(const import_request& request)
{
    const family_paths& paths = request.paths;
    dos_file input(request.input, "rb");
    if (!input.is_open())
        return fail("cannot read " + request.input);
    std::vector<incoming_event> items;
    text_lines lines(input);
    const read_result in =
        read_calendar(lines, [&](incoming_event&& item) { items.push_back(std::move(item)); });
    input.close();
    if (!in.error.empty())
        return refuse_file(request, in);
    if (items.empty())
        return fail(request.input + ": no event or to-do in the file; nothing was changed");
    if (!dos_exists(paths.data_dir))
        return fail("no data directory " + paths.data_dir + "; nothing was changed");
    family_lock lock(paths, !request.dry_run);
    if (!lock.held())
        return fail(lock.why() + "; nothing was changed");
    std::vector<profile> contacts;
    std::vector<e> existing;
    if (!read_contacts(paths, contacts))
        return fail("cannot read " + paths.contacts() + "; nothing was changed");
    if (!read_events(paths, existing))
        return fail("cannot read " + paths.events() + "; nothing was changed");
    const company_index companies(contacts);
    std::vector<prepared_event> incoming;
    for (const incoming_event& item : items)
        incoming.push_back(prepare_event(item, companies));

    event_plan plan = plan_event_import(existing, incoming, request.input);
    report(plan.reports);
    const int status = plan.reports.empty() ? all_went_over : some_left_out;
    auto summary = [&] {
        say_brought(request, "events", plan.added, incoming.size(), existing.size(),
                    plan.records.size());
    };
    if (request.dry_run || plan.added == 0) {
        summary();
        return status;
    }
    if (!back_up(paths.events(), paths.event_backup()))
        return fail("cannot write the backup " + paths.event_backup() + "; nothing was changed");
    if (!write_events(paths, plan.records))
        return fail("cannot write " + paths.events() + "; nothing was changed");
    summary();
    return status;
}
}  // namespace

namespace {
// The companies of the family's contacts, read once through the contact file.
std::vector<company_text> companies_of(contact_reader& family)
{
    std::vector<company_text> companies(family.count());
    for (company_text& company : companies) {
        const profile* rec = family.next();
        if (rec == nullptr)
            return {};
        std::memcpy(company.data(), rec->company, company.size());
    }
    return companies;
}

// The new contact file, written as it is worked out: the family's records read through again,
// the new ones placed among them, then the bytes after the last whole record of the old file.
bool write_contacts(const family_paths& paths, contact_reader& family,
                    const import_placement& placement, const std::deque<prepared_contact>& incoming)
{
    std::string tail;
    if (!family.read_tail(tail))
        return false;
    const auto records = [&](block_writer& out) {
        family.rewind();
        return in_merged_order(
                   placement, family.count(),
                   [&](std::size_t) {
                       const profile* rec = family.next();
                       return rec != nullptr && out.put(rec, sizeof *rec);
                   },
                   [&](std::size_t i) { return out.put(&incoming[i].rec, sizeof(profile)); }) &&
               out.put(tail.data(), tail.size());
    };
    const long size = static_cast<long>(
        (family.count() + placement.order.size()) * sizeof(profile) + tail.size());
    return replace_file_by(paths.contacts(), records, "", size);
}

// The companies of the new contact file in its order, for its list.
std::vector<const char*> merged_companies(const std::vector<company_text>& family,
                                          const import_placement& placement,
                                          const std::deque<prepared_contact>& incoming)
{
    std::vector<const char*> companies;
    companies.reserve(family.size() + placement.order.size());
    in_merged_order(
        placement, family.size(),
        [&](std::size_t k) {
            companies.push_back(family[k].data());
            return true;
        },
        [&](std::size_t i) {
            companies.push_back(incoming[i].rec.company);
            return true;
        });
    return companies;
}
}  // namespace

// The import holds the new records and the family's companies, never the family's records or
// the new file whole: the contact file is read through once for its companies and once more as
// the new file is written from it.
int import_family(const import_request& request)
{
    if (request.format == exchange_format::ics)
        return import_events(request);
    const family_paths& paths = request.paths;
    dos_file input(request.input, "rb");
    if (!input.is_open())
        return fail("cannot read " + request.input);
    std::deque<prepared_contact> incoming;
    const read_result in = read_incoming(request, input, incoming);
    input.close();
    if (!in.error.empty())
        return refuse_file(request, in);
    const std::size_t read_count = incoming.size();
    if (read_count == 0)
        return fail(request.input + ": no contact in the file; nothing was changed");
    if (!dos_exists(paths.data_dir))
        return fail("no data directory " + paths.data_dir + "; nothing was changed");
    // A dry run changes nothing, not even the lock file, and reading needs no lock.
    family_lock lock(paths, !request.dry_run);
    if (!lock.held())
        return fail(lock.why() + "; nothing was changed");

    contact_reader family;
    std::vector<company_text> companies;
    if (!family.open(paths) || (companies = companies_of(family)).size() != family.count())
        return fail("cannot read " + paths.contacts() + "; nothing was changed");
    import_placement placement =
        place_import(companies, incoming, request.input,
                     request.format == exchange_format::vcard ? "card" : "row");
    report(placement.reports);
    int status = placement.reports.empty() ? all_went_over : some_left_out;
    const std::size_t added = placement.order.size();
    auto summary = [&] {
        say_brought(request, "contacts", added, read_count, companies.size(),
                    companies.size() + added);
    };
    if (request.dry_run || added == 0) {
        summary();
        return status;
    }

    // The new file replaces the old one in one rename.
    if (!back_up(paths.contacts(), paths.backup()))
        return fail("cannot write the backup " + paths.backup() + "; nothing was changed");
    if (!write_contacts(paths, family, placement, incoming))
        return fail("cannot write " + paths.contacts() + "; nothing was changed");
    summary();
    if (!write_list(paths, merged_companies(companies, placement, incoming)))
        return fail("the contacts are in, but the company list " + paths.list() +
                    " could not be written; quillmar.exe writes it again when it starts");
    return status;
}
