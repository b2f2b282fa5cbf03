#include "quilport/commands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/record_file.h"
#include "platform/files.h"
#include "quilport/csv.h"
#include "quilport/csv_contacts.h"
#include "quilport/ics_writer.h"
#include "quilport/import_merge.h"
#include "quilport/vcard_reader.h"
#include "quilport/vcard_writer.h"

namespace {
constexpr int all_went_over = 0, some_left_out = 1, failed = 2;

int fail(const std::string& message)
{
    std::fprintf(stderr, "quilport: %s\n", message.c_str());
    return failed;
}

void report(const std::vector<std::string>& lines)
{
    for (const std::string& line : lines)
        std::fprintf(stderr, "quilport: %s\n", line.c_str());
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
// once: the file is never held whole, however long it or a line of it is.
read_result read_incoming(const import_request& request, dos_file& input,
                          std::vector<prepared_contact>& incoming)
{
    text_lines lines(input);
    auto take = [&](incoming_contact&& in) { incoming.push_back(prepare_contact(in, request.extras)); };
    return request.format == exchange_format::vcard ? read_vcards(lines, take)
                                                    : read_csv_contacts(lines, take);
}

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
    std::string text;
    std::vector<std::string> skipped;
    std::vector<e> events;
    std::vector<profile> contacts;
    if (request.format == exchange_format::ics) {
        if (!read_events(paths, events))
            return fail("cannot read " + paths.events());
        text = calendar_of(events, {request.todo, paths.family, utc_stamp_now()}, skipped);
    } else {
        if (!read_contacts(paths, contacts))
            return fail("cannot read " + paths.contacts());
        if (request.format == exchange_format::vcard) {
            for (const profile& rec : contacts)
                text += vcard_of(rec, paths.family);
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

int import_family(const import_request& request)
{
    const family_paths& paths = request.paths;
    dos_file input(request.input, "rb");
    if (!input.is_open())
        return fail("cannot read " + request.input);
    std::vector<prepared_contact> incoming;
    const read_result in = read_incoming(request, input, incoming);
    input.close();
    if (!in.error.empty())
        return fail(request.input + ":" + std::to_string(in.error_line) + ": " + in.error +
                    "; nothing was changed");
    const std::size_t read_count = incoming.size();
    if (read_count == 0)
        return fail(request.input + ": no contact in the file; nothing was changed");
    if (!dos_exists(paths.data_dir))
        return fail("no data directory " + paths.data_dir + "; nothing was changed");
    // A dry run changes nothing, not even the lock file, and reading needs no lock.
    family_lock lock(paths, !request.dry_run);
    if (!lock.held())
        return fail(lock.why() + "; nothing was changed");

    std::vector<profile> existing;
    if (!read_contacts(paths, existing))
        return fail("cannot read " + paths.contacts() + "; nothing was changed");
    import_plan plan = plan_import(existing, std::move(incoming), request.input,
                                   request.format == exchange_format::vcard ? "card" : "row");
    report(plan.reports);
    int status = plan.reports.empty() ? all_went_over : some_left_out;
    // Said only of contacts that are in the family, or would be on a dry run.
    auto summary = [&] {
        std::printf("%s %zu of %zu contacts into family %s (%zu before, %zu after)\n",
                    request.dry_run ? "Would bring" : "Brought", plan.added, read_count,
                    paths.family.c_str(), existing.size(), plan.records.size());
        std::fflush(stdout);
    };
    if (request.dry_run || plan.added == 0) {
        summary();
        return status;
    }

    // The backup is the family as it was; the new file replaces the old one in one rename.
    unsigned mode = dos_file_mode(paths.contacts());
    if (!copy_over(paths.contacts(), paths.backup(), mode != 0 ? mode : dos_new_file_bits))
        return fail("cannot write the backup " + paths.backup() + "; nothing was changed");
    std::string contacts = contact_file_bytes(paths, plan.records);
    if (!replace_file(paths.contacts(), contacts.data(), contacts.size()))
        return fail("cannot write " + paths.contacts() + "; nothing was changed");
    summary();
    if (!write_list(paths, plan.records))
        return fail("the contacts are in, but the company list " + paths.list() +
                    " could not be written; quillmar.exe writes it again when it starts");
    return status;
}
