/*
 * Turns the argument list of quilport into one typed request, or into a message saying why it
 * cannot be done. The first argument picks the command: find and sync have parsers of their own,
 * while export and import share one loop because their options overlap. Each path starts from the
 * default directory and family, lets -d and -f replace them, checks the pair once the options are
 * read, and only then builds the request. Nothing is printed and no file is touched here. The
 * defaults can come from manager_setting, which reads one stored setting and falls back to its
 * shipped value.
 */
#include "quilport/command_line.h"

#include <cstdlib>

#include "core/settings_slots.h"

namespace {
// The variant must hold something even on failure, so it gets a help_request. A real -h returns
// the same alternative with an empty message, so a caller has to look at the error text before it
// looks at the request.
parsed_command error(const std::string& message) { return {help_request{}, message}; }

// Names match exactly and in small letters, so "CSV" is refused. On false, format is left as it
// was, and a caller must not read it then.
bool format_named(const std::string& name, exchange_format& format)
{
    if (name == "vcard")
        format = exchange_format::vcard;
    else if (name == "csv")
        format = exchange_format::csv;
    else if (name == "ics")
        format = exchange_format::ics;
    else
        return false;
    return true;
}

// Why `dir` and `family` name no family to work on, or "".
std::string family_error(const std::string& dir, const std::string& family)
{
    // Emptiness is tested before the name rule, so a run with neither settings nor options is told
    // to give -d and -f instead of being told that "" is no family name.
    if (dir.empty() || family.empty())
        return "no quillmar.exe in the current directory to take the data directory and "
               "the family from: give -d and -f";
    // The name is quoted in the message as it was given, so a stray space in it can be seen.
    if (!is_family_name(family))
        return "\"" + family +
               "\" is no family name: one to eight letters, digits or "
               "_ - $ ~ ! # % & ' ( ) @ ^ { }";
    return "";
}

// find TEXT [-f FAMILY] [-d DATADIR] [--mutt], the options before or after the text.
parsed_command parse_find(const std::vector<std::string>& arguments, std::string dir,
                          std::string family)
{
    // dir and family arrive by value, already holding the defaults; an option simply overwrites
    // them, and the last of several wins.
    find_request request;
    // Kept apart from request.text because an empty argument also counts as the text given; a
    // second one is then an error and does not quietly take its place.
    bool have_text = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (a == "-d" || a == "-f") {
            // The value is whatever argument comes next, even one that begins with a dash. The
            // test keeps ++i inside the list when -d or -f stands last.
            if (i + 1 >= arguments.size())
                return error(a + " needs a value");
            (a == "-d" ? dir : family) = arguments[++i];
        } else if (a == "--mutt") {
            request.mutt = true;
        } else if (!have_text && !(a.size() > 1 && a[0] == '-')) {
            // The first argument that is not an option becomes the text. A lone "-" passes because
            // of the length test, but "-5" is taken for an unknown option and refused.
            request.text = a;
            have_text = true;
        } else {
            // Reached by an unknown option and also by a second text: find John Smith without
            // quotes fails at Smith, hence the hint about quotes.
            return error("\"" + a + "\" is not an option of find (a text of several words " +
                         "goes in quotes)");
        }
    }
    // A text of nothing but spaces is refused like a missing one.
    if (!have_text || request.text.find_first_not_of(' ') == std::string::npos)
        return error("find needs the text to look for");
    if (std::string why = family_error(dir, family); !why.empty())
        return error(why);
    // Built only after family_error has passed, so the request never carries an empty directory or
    // family.
    request.paths = {with_separator(dir), family};
    return {request, ""};
}
// sync --contacts URL [--events URL] [-d DIR] [-f FAMILY] [--dry-run] [--todo] [--cacert FILE]
// [--timeout SECONDS]. No option takes a login: it would be seen in the process list.
parsed_command parse_sync(const std::vector<std::string>& arguments, std::string dir,
                          std::string family)
{
    sync_request request;
    // Held as text until the loop is done, so the number is checked in one place and an empty
    // string can mean that the option was not given.
    std::string timeout;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        // Every option that takes a value maps to the string it fills, so one block below handles
        // them all. The flags, and anything unknown, give a null pointer and fall through to the
        // later branches.
        std::string* value = a == "-d"          ? &dir
                             : a == "-f"        ? &family
                             : a == "--contacts" ? &request.contacts_url
                             : a == "--events"   ? &request.events_url
                             : a == "--cacert"   ? &request.cacert
                             : a == "--timeout"  ? &timeout
                                                 : nullptr;
        if (value) {
            // Unlike the other commands, sync refuses an empty value at once. The checks after the
            // loop rely on this: an empty contacts_url, events_url or timeout there means the
            // option was left out.
            if (i + 1 >= arguments.size() || arguments[i + 1].empty())
                return error(a + " needs a value");
            *value = arguments[++i];
        } else if (a == "--dry-run") {
            request.dry_run = true;
        } else if (a == "--todo") {
            request.todo = true;
        } else {
            return error("\"" + a + "\" is not an option of sync");
        }
    }
    if (request.contacts_url.empty())
        return error("sync needs --contacts URL, the address book to sync with");
    if (request.todo && request.events_url.empty())
        return error("--todo needs --events URL");
    // Without the option, request.timeout keeps the value that sync_request starts with.
    if (!timeout.empty()) {
        char* end = nullptr;
        request.timeout = std::strtol(timeout.c_str(), &end, 10);
        // strtol stops at the first character it cannot use, so "30s" leaves end at the "s" and is
        // refused, as is "abc", where end stays at the start. "0" and "3601" parse but fall
        // outside the range. The manual page states the same limits and has to change with them.
        if (*end != '\0' || request.timeout < 1 || request.timeout > 3600)
            return error("--timeout takes the seconds to wait, 1 to 3600");
    }
    if (std::string why = family_error(dir, family); !why.empty())
        return error(why);
    request.paths = {with_separator(dir), family};
    return {request, ""};
}
}  // namespace

// The id indexes both the values read from the program file and the table of rules, so it must be
// a valid slot of both; it is not checked here.
std::string manager_setting(const slot_values& settings, int id, std::string& notice)
{
    const std::string& bytes = settings[static_cast<std::size_t>(id)];
    // Cleared first, so a string used for an earlier call does not carry its old message into this
    // one.
    notice.clear();
    if (slot_value_valid(quillmar_settings, id, bytes)) {
        // Only trailing spaces go; spaces inside the value stay. "WORK    " has its last other
        // character at index 3, so the first 4 characters are returned. A value of spaces alone
        // gives "", which the parser treats as no default.
        std::size_t end = bytes.find_last_not_of(' ');
        return end == std::string::npos ? "" : bytes.substr(0, end + 1);
    }
    const std::string shipped(quillmar_settings[id].shipped);
    // Every id but the family's is called the data directory in the message, so reading a third
    // setting through this function needs a label of its own.
    const char* label = id == qm_slot::family ? "Default Data File" : "Data Directory";
    notice = std::string("the ") + label +
             " setting of quillmar.exe is damaged; its shipped value " + shipped +
             " is used (run setup.exe to set it again)";
    return shipped;
}

// The order of the tests matters: the empty list goes first because the later ones read
// arguments[0], and find and sync branch off before the format is looked at, since they take none.
parsed_command parse_command_line(const std::vector<std::string>& arguments,
                                  const std::string& default_dir, const std::string& default_family)
{
    if (arguments.empty())
        return error("say export, import, find or sync (quilport.exe -h tells more)");
    // Help is given only when it is the sole argument. "export -h" goes on and fails as an export
    // without a known format.
    if (arguments.size() == 1 && (arguments[0] == "-h" || arguments[0] == "--help"))
        return {help_request{}, ""};
    const std::string& command = arguments[0];
    if (command == "find")
        return parse_find(arguments, default_dir, default_family);
    if (command == "sync")
        return parse_sync(arguments, default_dir, default_family);
    // Once the next test has passed, false can only mean import, and the rest of the function
    // relies on that.
    bool exporting = command == "export";
    if (!exporting && command != "import")
        return error("unknown command \"" + command + "\": say export, import, find or sync");
    exchange_format format;
    // The length is tested first so that arguments[1] exists. format has no value until
    // format_named sets it, and a failure returns before it is read.
    if (arguments.size() < 2 || !format_named(arguments[1], format))
        return error(command + " needs a format: vcard, csv or ics");

    // An output of "-" stands for standard output, while an empty input means that no file has
    // been named yet.
    std::string dir = default_dir, family = default_family, output = "-", input;
    bool todo = false, dry_run = false, extras = true;
    // Starts at 2, after the command and the format.
    for (std::size_t i = 2; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        // Captures i by reference, so taking a value also moves the loop past it. It returns false
        // and leaves the target alone when the list ends.
        auto value = [&](std::string& into) {
            if (i + 1 >= arguments.size())
                return false;
            into = arguments[++i];
            return true;
        };
        if (a == "-d" || a == "-f" || (a == "-o" && exporting)) {
            if (!value(a == "-d" ? dir : a == "-f" ? family : output))
                return error(a + " needs a value");
        } else if (a == "--todo" && exporting && format == exchange_format::ics) {
            todo = true;
        } else if (a == "--dry-run" && !exporting) {
            dry_run = true;
        } else if (a == "--no-extras" && !exporting && format != exchange_format::ics) {
            extras = false;
        } else if (!exporting && input.empty() && !a.empty() && (a[0] != '-' || a.size() == 1)) {
            // Only the first plain argument is taken as the file; with input filled, a second one
            // reaches the error below. A lone "-" counts as a name, not an option.
            input = a;
        } else {
            return error("\"" + a + "\" is not an option of " + command + " " + arguments[1]);
        }
    }
    // Tested after the loop because the file may stand before or after the options.
    if (!exporting && input.empty())
        return error("import needs the file to read");
    if (std::string why = family_error(dir, family); !why.empty())
        return error(why);
    family_paths paths{with_separator(dir), family};
    if (exporting)
        return {export_request{format, paths, output, todo}, ""};
    // Values go in by position, and dry_run and extras are neighbouring bools: swapped, they would
    // still compile, and a dry run would turn into a real import.
    return {import_request{format, paths, input, dry_run, extras}, ""};
}

// The text is fixed and not derived from the parsers above, so a new or changed option has to be
// written in both places. It contains a literal %s in an example, so it must be printed as data
// and not used as a printf format.
const char* usage_text()
{
    // A raw string, so the quotes, backslashes and parentheses of the page stand as they are; only
    // a closing parenthesis followed by usage and a quote ends it. The text begins right after the
    // opening parenthesis to avoid a blank first line.
    return R"usage(NAME
    quilport.exe - bring contacts in and out of a Quillmar data family, and
    sync it with a CardDAV address book and a CalDAV calendar

SYNOPSIS
    quilport.exe [-h]
    quilport.exe export vcard|csv|ics [-f FAMILY] [-d DATADIR] [-o FILE|-]
                 [--todo]
    quilport.exe import vcard|csv FILE [-f FAMILY] [-d DATADIR] [--dry-run]
                 [--no-extras]
    quilport.exe import ics FILE [-f FAMILY] [-d DATADIR] [--dry-run]
    quilport.exe find TEXT [-f FAMILY] [-d DATADIR] [--mutt]
    quilport.exe sync --contacts URL [--events URL [--todo]] [-f FAMILY]
                 [-d DATADIR] [--dry-run] [--cacert FILE] [--timeout SECONDS]

DESCRIPTION
    Run it in the program directory, beside quillmar.exe: without -d and -f it
    works on the data directory and the family of the contact manager's
    settings, as setup shows them.

    export writes the contacts of the family as vCard 3.0 cards (vcard) or as
    CSV with the column names mail programs import (csv), or its events as an
    iCalendar file (ics): one all-day event per event, or with --todo one to-do
    due that day.

    import reads vCard 2.1, 3.0 and 4.0 cards or CSV (this program's own
    layout, the web address book's old and new layouts and the mail programs'
    layouts, told apart by their header rows) and adds the contacts to the
    family in one safe rewrite: the whole file is read and checked first, the
    contact file is copied to the family's backup (.bkc), the new contact file
    replaces the old one at once, and the company list (.lst) is written again.
    New contacts take their places in company order as the add form gives them.
    A contact without a company takes its name as the company. A company
    already in the family is skipped. A family that quillmar.exe has open is
    refused. Values longer than their fields are cut, ten-digit North American
    phone numbers are written (ddd) ddd-dddd, and characters the code page
    lacks are folded.

    import ics reads the VEVENTs and VTODOs of an iCalendar file as events,
    with the same safety (the event file is copied to the family's .bke and
    replaced at once) and placed in date order as the contact manager places
    them. The date is DTSTART's, or a to-do's DUE; the company is this
    program's X-QUILLMAR-COMPANY, else the company of a contact that SUMMARY
    begins with (an item that names no company is reported and left out); the
    comment is the rest of SUMMARY after the company, else DESCRIPTION, cut to
    58 characters. An event the family holds already (same date, company and
    comment) is skipped.

    find prints each contact that holds TEXT in any of its fields on a line of
    its own: company, contact person, phone and city, tab-separated, in UTF-8.
    Capitals and small letters are the same, and a plain letter finds its
    accented forms (muller finds Müller); digits alone also find a phone
    number however it is written (5550123 finds (217) 555-0123). It only
    reads: no lock is taken, so it works while quillmar.exe has the family
    open. With --mutt it prints what a mail program's query command reads:
    a line of text, then address, name and company, tab-separated, for each
    notes row of a matching contact that starts with "E-mail: ".

    sync makes the family and a CardDAV address book (and, with --events, a
    CalDAV calendar) agree, both ways. It asks the server what changed since
    the last run (one request when nothing did) and compares the family with
    DATADIR/FAMILY.syn, what both sides held then. A change made on one side
    goes to the other; a contact deleted on one side and unchanged on the
    other is deleted on the other; one deleted on one side and changed on the
    other is kept, changed. A contact changed on both sides differently is
    kept twice: here the family's stays, and the server's comes in beside it
    with its company marked "COMPANY (from server)", and the server gets the
    family's as a card of its own; delete the one you do not want and the
    next run deletes it on the server too. A company renamed here is the
    same card renamed. A card changed here keeps everything of it that a
    contact has no field for (e-mail addresses, photos, birthdays). Events go
    to the calendar as all-day events (to-dos with --todo) and come in by
    the rules of import ics; a to-do completed there is deleted here.
    The server is written first, never over a card changed there meanwhile;
    then each family file is replaced at once (copied to its backup first),
    and the sync state last, so a run stopped at any point is finished by
    the next. A family that quillmar.exe has open is refused. The login
    comes from ~/.netrc (or the file $NETRC names), or is asked on the
    terminal; it is never taken from the command line, written or shown.

OPTIONS
    -f FAMILY   the data family; without -f, the family quillmar.exe starts
                with
    -d DATADIR  the data directory, a DOS path such as c:\quillmar\data\ or a
                Linux path; without -d, the data directory of quillmar.exe's
                settings
    -o FILE     where the export goes; - (the default) is standard output. A
                plain file is replaced whole (written beside it, renamed over
                it); a device, a FIFO or a terminal is written into as it is (a
                FIFO waits for its reader); a directory is an error
    --todo      ics: to-dos (VTODO with DUE) instead of events
    --dry-run   import: read, check and report, and change nothing
    --no-extras import vcard and csv: keep the notes as they are; e-mail
                addresses, web pages and titles are then reported as left out
    --mutt      find: the query format of mutt and its relatives
    --contacts URL  sync: the address book collection (https://, or http://
                only to this machine)
    --events URL    sync: the calendar collection, if the events go too
    --cacert FILE   sync: trust the certificates in FILE (an office server's
                own) instead of the system's
    --timeout SECONDS   sync: how long a server may stay silent before the
                run gives up (30; 1 to 3600)
    --dry-run   sync: say what would change on each side, and change nothing
    -h          this text

FILES
    quillmar.exe        in the current directory: the settings taken without
                        -d and -f
    DATADIR/FAMILY.dat  the contacts; .evn the events; .lst the company list;
                        .bkc and .bke the backups an import makes first; .lck
                        the lock an import takes, as the contact manager does:
                        a family one of them has open is refused
    DATADIR/quilport.id the data directory's identifier, made by the first
                        export; every UID is made from it, so UIDs stay the
                        same from one export to the next and are no other
                        installation's
    DATADIR/FAMILY.syn  what the family and the server held at the last
                        sync, readable by its owner alone
    ~/.netrc            the server's login, as curl reads it:
                        machine HOST login NAME password SECRET

EXIT STATUS
    0  everything went over
    1  something was skipped or shortened; each is named on standard error
       with its file, line, card or row number and field
    2  an error (named on standard error); nothing was written
    find: 0 when it printed a contact (with --mutt, an address), 1 when none
    matched, 2 on an error
    sync: 0 when both sides agree, 1 when something was reported (a
    conflict kept both ways, a value cut), 2 on an error (the server's
    answer or its silence, the lock); then nothing was changed here

EXAMPLES
    quilport.exe export vcard -d ~/quillmar/data -f contacts -o contacts.vcf
    quilport.exe import csv phone.csv -d ~/quillmar/data -f clients --dry-run
    quilport.exe export ics --todo -d ~/quillmar/data -f contacts \
        -o follow-ups.ics
    quilport.exe find 5550123 -d ~/quillmar/data -f contacts
    set query_command = "cd ~/quillmar && ./quilport.exe find '%s' --mutt"
    quilport.exe sync -d ~/quillmar/data -f contacts \
        --contacts https://dav.example.com/ann/contacts/ \
        --events https://dav.example.com/ann/calendar/
)usage";
}
