/*
 * Prints one envelope, taking the addressee either from the record already loaded or from the
 * contact matched to the current event. The choice is made by the help page on show, and the event
 * path loads `record` before any printing starts. Both addresses then go straight to the printer
 * with fixed line feeds, so `printing::line` plays no part.
 */
#include "quillmar/print/envelope.h"

#include <string>

#include "core/text.h"
#include "pop/error_handler.h"
#include "pop/status.h"
#include "quillmar/forms/event_screen.h"
#include "quillmar/help_pages.h"
#include "quillmar/print/page_model.h"
#include "quillmar/state.h"
#include "quillmar/store/contact_store.h"
#include "quillmar/store/event_store.h"

namespace {
constexpr int browser_help = 12;
constexpr char indent[] = "                            ";  // the addressee block's 28 columns

// The contact of the current event, made current; false, after the notice, when no contact has
// its company.
bool load_event_contact()
{
    events.open(event_file, "rb");
    load_event(event_current);
    events.close();
    // A result of 0 means no match; `current` and `record` are replaced only after this test.
    uint32_t k = find_event_contact();
    if (k == 0) {
        int saved_help = help_scr;
        // The notice gets its own help page; the old one must come back, since print_envelope
        // chooses its source by `help_scr`.
        help_scr = help_pages::not_in_database;
        not_in_database_notice(true);
        help_scr = saved_help;
        return false;
    }
    load_record(k);
    current = k;
    return true;
}

// False when the user gave the printer up, at one of the three tests.
bool print_addresses()
{
    open_printer({printer_paper::kind::envelope, 0});
    if (printer_error_flag != 0)
        return false;
    printing::printer.write("\n");
    if (printer_error_flag != 0)
        return false;
    printing::printer.printf("\n\r%s", as_printed(user_name).c_str());
    if (printer_error_flag != 0)
        return false;
    printing::printer.printf("\n\r%s", as_printed(user_street).c_str());
    printing::printer.printf("\n\r%s  %s %s", trimmed_end(as_printed(user_city)).c_str(),
                             as_printed(user_state).c_str(), as_printed(user_zip).c_str());
    printing::printer.write("\n\n\n\n\n\n\n\r");
    if (record.contact[0] != ' ')
        printing::printer.printf("%s%s\n\r", indent, as_printed(record.contact).c_str());
    printing::printer.printf("%s%s", indent, as_printed(record.company).c_str());
    printing::printer.printf("\n\r%s%s", indent, as_printed(record.street).c_str());
    printing::printer.printf("\n\r%s%s  %s %s", indent,
                             trimmed_end(as_printed(record.city)).c_str(),
                             as_printed(record.state).c_str(), as_printed(record.zip).c_str());
    printing::printer.put(12);
    return true;
}
}  // namespace

void print_envelope()
{
    if (envelope_capability != 1)
        return;
    store_status();
    if (help_scr == browser_help || load_event_contact()) {
        status(1, 7, " @0@Printing Envelope...");
        print_addresses();
        // Runs after a given-up job too, as it also sets `printer_error_flag` back to 0.
        close_printer();
    }
    replace_status();
}
