#include "quillmar/print/contact_sheets.h"

#include <cctype>
#include <cstddef>
#include <initializer_list>
#include <string>

#include "platform/console.h"
#include "platform/keys.h"
#include "platform/video.h"
#include "pop/error_handler.h"
#include "pop/pop.h"
#include "pop/status.h"
#include "quillmar/forms/pick_list.h"
#include "quillmar/help.h"
#include "quillmar/help_pages.h"
#include "quillmar/print/page_model.h"
#include "quillmar/print/print_range.h"
#include "quillmar/state.h"
#include "quillmar/store/contact_store.h"

namespace {
// The fields in record order: the key that toggles each, its printed label, where it is and
// how wide, and where the selection screen shows its label (a screen cell index, as highlight
// takes it).
struct sheet_field {
    char key;
    char permission::*flag;
    const char* label;
    std::size_t offset, size;
    unsigned cell;
};

constexpr sheet_field sheet_fields[] = {
    {'d', &permission::company, "Company: ", offsetof(profile, company), sizeof(profile::company),
     977},
    {'e', &permission::street, " Street: ", offsetof(profile, street), sizeof(profile::street),
     1057},
    {'f', &permission::city, "   City: ", offsetof(profile, city), sizeof(profile::city), 1137},
    {'g', &permission::state, "  State: ", offsetof(profile, state), sizeof(profile::state), 1217},
    {'h', &permission::zip, "    Zip: ", offsetof(profile, zip), sizeof(profile::zip), 1297},
    {'i', &permission::phone, "  Phone: ", offsetof(profile, phone), sizeof(profile::phone), 996},
    {'j', &permission::contact, "Contact: ", offsetof(profile, contact), sizeof(profile::contact),
     1076},
    {'k', &permission::direct, " Direct: ", offsetof(profile, direct), sizeof(profile::direct),
     1156},
    {'l', &permission::fax, "    Fax: ", offsetof(profile, fax), sizeof(profile::fax), 1236},
    {'m', &permission::initial, "Initial: ", offsetof(profile, initial), sizeof(profile::initial),
     1316},
    {'n', &permission::written, "Written: ", offsetof(profile, written), sizeof(profile::written),
     1015},
    {'o', &permission::next, "   Next: ", offsetof(profile, next), sizeof(profile::next), 1095},
    {'p', &permission::last, "   Last: ", offsetof(profile, last), sizeof(profile::last), 1175},
    {'q', &permission::notes, "  Notes: ", offsetof(profile, notes), sizeof(profile::notes), 1255},
};

// The print modes' labels, in the same cell numbering.
constexpr unsigned mode_cells[] = {657, 737, 817};

constexpr int notes_piece = 49;

// Recolours the cells offset + 1 onwards, 20 of them for a mode label and 10 for a field label,
// in `fg` on light grey; the characters stay.
void highlight(int fg, unsigned offset)
{
    unsigned cells = offset < 900 ? 20 : 10;
    for (unsigned k = offset + 1; k <= offset + cells; ++k)
        set_cell_attr(static_cast<int>(k % 80) + 1, static_cast<int>(k / 80) + 1,
                      static_cast<unsigned char>(0x70 + fg));
}

void show_permissions(int selection)
{
    for (int mode = 1; mode <= 3; ++mode)
        highlight(mode == selection ? 15 : 8, mode_cells[mode - 1]);
    for (const sheet_field& field : sheet_fields)
        highlight(ok.*field.flag == 1 ? 15 : 8, field.cell);
}

// Writes pairs of texts: a key in magenta, then its label in `label_colour`.
void choices(std::initializer_list<const char*> texts, int label_colour = 8)
{
    bool is_key = true;
    for (const char* text : texts) {
        set_text_color(is_key ? 5 : label_colour);
        cputs(text);
        is_key = !is_key;
    }
}

void draw_selection_screen()
{
    pop_up(10, 4, 60, 18, 7, 14, 2);
    set_attr(0x77);
    putch(' ');
    set_text_color(0);
    cputs("PRINT CONTACTS -\n\r");
    set_text_color(14);
    for (int k = 0; k < 60; ++k)
        putch(0xC4);
    set_text_color(15);
    cputs("\n   Select what you wish to be printed:");
    choices({"\n\n\r     (a)", " All Contacts", "\n\r     (b)", " Range of Contacts",
             "\n\r     (c) ", "Individual Contacts"});
    choices({"\n\n\r     (d)", " Company       ", " (i)", " Phone      ", "    (n)", " Written"});
    choices({"\n\r     (e)", " Street    ", "     (j)", " Contact  ", "      (o) ", "Next"});
    choices({"\n\r     (f)", " City    ", "       (k)", " Direct  ", "       (p)", " Last"});
    choices({"\n\r     (g) ", "State   ", "       (l) ", "Fax      ", "      (q) ", "Notes"});
    choices({"\n\r     (h)", " Zip     ", "       (m)", " Initial"});
    choices({"\n\n\r     (r)", " Select all fields", "\n\r     (s)", " De-select all fields"}, 15);
    status(1, 7,
           " @4@Esc @1@Menu        @0@Press keys to toggle fields, Enter to continue         "
           "@4@F1@1@ Help");
    hide();
}

// A key of the selection screen: a mode, a field to flip, all fields or none.
void toggle(int key, int& selection)
{
    key = std::tolower(key);
    if (key >= 'a' && key <= 'c')
        selection = key - 'a' + 1;
    else if (key == 'r')
        set_all_permissions(1);
    else if (key == 's')
        set_all_permissions(0);
    for (const sheet_field& field : sheet_fields)
        if (field.key == key)
            ok.*field.flag = ok.*field.flag == 1 ? 0 : 1;
}

// The selection screen until Enter (true) or Esc (false).
bool select_fields(int& selection)
{
    draw_selection_screen();
    for (;;) {
        show_permissions(selection);
        int key;
        int scan_code = read_scan(key);
        if (key == 27) {
            help_scr = help_pages::print_menu;
            clear_pop();
            return false;
        }
        if (key == 0 && scan_code == scan::f1)
            help();
        else if (key == 13)
            break;
        else if (key != 0)
            toggle(key, selection);
    }
    clear_pop();
    return true;
}

void after_printing_status(const char* legend)
{
    status(1, 7, legend);
    status(73, 7, "@4@F1 @1@Help");
}

// Opens the printer for a report; false, with the flag cleared, when the printer was given up.
bool printer_ready(const char* legend)
{
    open_printer();
    if (printer_error_flag == 0)
        return true;
    after_printing_status(legend);
    close_printer();
    return false;
}

void print_all()
{
    if (!printer_ready("@4@ Esc @1@Main Menu"))
        return;
    status(1, 7, "@0@ Printing all contacts...");
    // This report alone starts a fresh page with a page break.
    bool going = printing::line == 1 ? new_page() : report_head();
    for (uint32_t k = 1; going && k <= total; ++k)
        going = print_record(k);
    after_printing_status(" @4@Esc @1@Main menu");
    close_printer();
    help_scr = help_pages::print_menu;
}

// Prints records first .. last (none when last comes first, or with no contacts) as one report
// ending with the eject. False when the printer was given up before it began: the run goes
// back to the print menu.
bool print_sheets(uint32_t first, uint32_t last, const char* doing)
{
    status(1, 7, doing);
    if (!printer_ready(" @4@Esc @1@Main menu"))
        return false;
    bool going = report_head();
    for (uint32_t k = first; going && first > 0 && k <= last; ++k)
        going = print_record(k);
    if (going)
        report_end();
    after_printing_status(" @4@Esc @1@Main menu");
    close_printer();
    return true;
}

// The prompt window after a range or a contact.
void open_prompt(const char* question)
{
    pop_up(25, 12, 30, 3, 7, 14, 2);
    set_attr(0x77);
    putch(' ');
    set_text_color(0);
    cputs(question);
}

void print_range()
{
    help_scr = help_pages::sheet_range;
    for (;;) {
        status(1, 7, "                @0@Select the companies you wish to print... ");
        status(73, 7, "@4@F1 @1@Help");
        int first = pick_print_range();
        if (first < 0) {
            help_scr = help_pages::print_menu;
            return;
        }
        if (!print_sheets(static_cast<uint32_t>(first), current,
                          "@0@ Printing range of contacts...")) {
            help_scr = help_pages::print_menu;
            return;
        }
        open_prompt("\n   Print another group? ");
        help_scr = help_pages::print_another_group;
        int key;
        int scan_code = read_scan(key);
        if (key == 0 && scan_code == scan::f1)
            help();
        clear_pop();
        if (std::tolower(key) != 'y') {
            help_scr = help_pages::print_menu;
            return;
        }
    }
}

void print_individuals()
{
    help_scr = help_pages::sheet_range;
    for (;;) {
        uint32_t remembered = current;
        current = 0;
        pick_list();
        if (current == 0) {
            current = remembered;
            help_scr = help_pages::print_menu;
            return;
        }
        if (!print_sheets(current, current, "@0@ Printing contact...")) {
            help_scr = help_pages::print_menu;
            return;
        }
        open_prompt("\n    Print another one? ");
        help_scr = help_pages::other_options;
        int key;
        while (read_scan(key) == scan::f1 && key == 0)
            help();
        help_scr = help_pages::print_menu;
        clear_pop();
        if (std::tolower(key) != 'y')
            return;
    }
}

// One field's line or lines, each counted and followed by the page test.
bool print_field(const sheet_field& field, const std::string& margin)
{
    const char* stored = reinterpret_cast<const char*>(&record) + field.offset;
    std::string text = as_printed(stored, field.size);
    if (field.flag != &permission::notes) {
        if (!begin_line())
            return false;
        printing::printer.printf("\n\r%s%s%s", margin.c_str(), field.label, text.c_str());
        return count_lines(1);
    }
    text.resize(3 * notes_piece, ' ');
    for (int piece = 0; piece < 3; ++piece) {
        if (!begin_line())
            return false;
        printing::printer.printf(
            "\n\r%s%s%s", margin.c_str(), piece == 0 ? field.label : "         ",
            text.substr(static_cast<std::size_t>(piece * notes_piece), notes_piece).c_str());
        if (!count_lines(1))
            return false;
    }
    return true;
}
// The blank line after a sheet, which parts it from the next and is a line of the page. A sheet
// that has just filled its page is parted by the page break: a blank line at the top of the
// next page, or on a sheet of its own at the end of a job, would part nothing.
bool part_sheets(int lines_per_record)
{
    bool page_filled = lines_per_record > 0 &&
                       (printing::line == 1 || printing::line >= end_of_page());
    if (page_filled)
        return true;
    printing::printer.write("\n");
    return count_lines(1);
}
}  // namespace

void initialize_permissions() { ok = permission{1, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0}; }

void set_all_permissions(char s)
{
    for (const sheet_field& field : sheet_fields)
        ok.*field.flag = s;
}

bool print_record(uint32_t num)
{
    const std::string margin = l_mar();
    int lines_per_record = 0;
    for (const sheet_field& field : sheet_fields)
        if (ok.*field.flag == 1)
            lines_per_record += field.flag == &permission::notes ? 3 : 1;
    // The blank line after the sheet is a line of the page too: a sheet kept together keeps
    // it on its page, unless the sheet alone fills a page body from its top.
    int kept_together = lines_per_record + (printing::line > 1 ? 1 : 0);
    if (split_records_over_pages == 0 && printing::line + kept_together > end_of_page() &&
        !new_page())
        return false;
    load_record(num);
    // One page test per line: a printed field's lines are tested as they are counted, a field
    // left out is tested after its place.
    for (const sheet_field& field : sheet_fields) {
        bool going = ok.*field.flag == 1 ? print_field(field, margin) : page_test();
        if (!going)
            return false;
    }
    return part_sheets(lines_per_record);
}

void print_contacts()
{
    initialize_permissions();
    help_scr = help_pages::sheet_fields;
    int selection = 1;
    if (!select_fields(selection))
        return;
    if (selection == 1)
        print_all();
    else if (selection == 2)
        print_range();
    else
        print_individuals();
}
