#include "quillmar/print/labels.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/console.h"
#include "platform/keys.h"
#include "pop/error_handler.h"
#include "pop/pop.h"
#include "pop/status.h"
#include "quillmar/fields/entry.h"
#include "quillmar/forms/event_screen.h"
#include "quillmar/forms/pick_list.h"
#include "quillmar/help.h"
#include "quillmar/help_pages.h"
#include "quillmar/print/page_model.h"
#include "quillmar/print/print_range.h"
#include "quillmar/state.h"
#include "quillmar/store/contact_store.h"

namespace {
struct label_layout {
    std::string margin;   // the label's own left margin
    int lines_per_label;  // text lines and line feeds of one label, less one
};

// Label stock: each label takes its lines per label and one line more.
printer_paper label_paper(const label_layout& layout)
{
    return {printer_paper::kind::label, layout.lines_per_label + 1};
}

void draw_title()
{
    set_attr(0x77);
    putch(' ');
    set_attr(0x70);
    cputs("PRINT MAILING LABELS - \n\r");
    set_text_color(14);
    for (int k = 0; k < 30; ++k)
        putch(0xC4);
}

// 'a', 'b' or 'c', or 0 for Esc.
int read_mode()
{
    set_text_color(15);
    help_scr = help_pages::labels_mode;
    cputs("\n    Do you want to print:\n\n\r");
    set_text_color(8);
    cputs("    (a) All Contacts\n\r");
    cputs("    (b) Range of Contacts\n\r");
    cputs("    (c) Individual Contacts\n\r");
    hide();
    for (;;) {
        int key;
        int scan_code = read_scan(key);
        key = std::tolower(key);
        if (key == 'a' || key == 'b' || key == 'c')
            return key;
        if (key == 27)
            return 0;
        if (key == 0 && scan_code == scan::f1)
            help();
    }
}

// A number field of the layout at column 22 of `row`, asked again while it is 0 or no number;
// false on Esc.
bool read_number(int row, bool show_value, int& value)
{
    do {
        gotoxy(22, row);
        set_attr(0x0A);
        cputs("  ");
        gotoxy(22, row);
        char text[3] = "  ";
        if (entry(text, 2, 2, 10, 0, 1) == 1)
            return false;
        value = std::atoi(text);
    } while (value == 0);
    if (show_value) {
        gotoxy(22, row);
        set_attr(0x78);
        cprintf("%d ", value);
    }
    return true;
}

bool read_layout(label_layout& layout)
{
    clrscr();
    draw_title();
    set_text_color(15);
    help_scr = help_pages::labels_layout;
    cputs("\n\n        Left Margin: \n\r");
    cputs("\n    Lines-per-label:");
    int margin = 0;
    if (!read_number(5, true, margin) || !read_number(7, false, layout.lines_per_label))
        return false;
    layout.margin = std::string(margin > 0 ? static_cast<std::size_t>(margin) : 0, ' ');
    return true;
}

// The records of the run by the mode; false when the user left the choice with Esc.
bool read_run(int mode, uint32_t& first, uint32_t& last)
{
    if (mode == 'a') {
        first = 1;
        last = total;
        return true;
    }
    if (mode == 'b') {
        int chosen = pick_print_range();
        first = static_cast<uint32_t>(chosen);
        last = current;
        return chosen >= 0;
    }
    uint32_t remembered = current;
    current = 0;
    pick_list();
    if (current == 0) {
        current = remembered;
        return false;
    }
    first = last = current;
    return true;
}

// One label of `record`. With `tested`, the flag is tested after the place of the contact line
// and after the company line; false when the user gave the printer up there.
bool print_label(const label_layout& layout, bool tested)
{
    const char* margin = layout.margin.c_str();
    int text_lines = 3;
    if (record.contact[0] != ' ') {
        printing::printer.printf("%s%s\n\r", margin, as_printed(record.contact).c_str());
        text_lines = 4;
    }
    if (tested && printer_error_flag != 0)
        return false;
    printing::printer.printf("%s%s\n\r", margin, as_printed(record.company).c_str());
    if (tested && printer_error_flag != 0)
        return false;
    printing::printer.printf("%s%s\n\r", margin, as_printed(record.street).c_str());
    printing::printer.printf("%s%s  %s  %s\n\r", margin, as_printed(record.city).c_str(),
                             as_printed(record.state).c_str(), as_printed(record.zip).c_str());
    for (int k = text_lines; k <= layout.lines_per_label; ++k)
        printing::printer.write("\n");
    return true;
}

// The test label, each one a job of its own so that it is on the paper before the question,
// until the answer is y; false when the user gave the printer up.
bool test_labels(const label_layout& layout, uint32_t first)
{
    for (;;) {
        load_record(first);
        open_printer(label_paper(layout));
        if (printer_error_flag != 0) {
            printing::printer.reset();  // a job of the open's carriage return alone is no label
            return false;
        }
        if (!print_label(layout, true))
            return false;
        // The job ends here, but a fault given up in it (its last lines, or a command that
        // failed as it ended) stays noticed until the next test label's open.
        printing::printer.close();
        gotoxy(4, 6);
        cputs("\n   Did label line up?");
        hide();
        int key;
        read_scan(key);
        if (key == 'y' || key == 'Y')
            return true;
    }
}

void print_run(const label_layout& layout, uint32_t first, uint32_t last)
{
    status(1, 7, "@0@ Printing Mailing Labels...");
    set_attr(0x78);
    clrscr();
    draw_title();
    set_text_color(15);
    cputs("\n\n     Printing test label... \n\r");
    if (!test_labels(layout, first))
        return;
    if (last > first) {
        open_printer(label_paper(layout));
        for (uint32_t k = first + 1; k <= last; ++k) {
            load_record(k);
            print_label(layout, false);
        }
    }
}

// A family without contacts has no label to print: it says so instead of printing whatever
// contact was loaded last.
void no_contacts_notice() { centred_notice("There are no contacts!", true); }
}  // namespace

void print_labels()
{
    pop_up(25, 9, 30, 9, 7, 14, 2);
    store_status();
    status(1, 7, " @4@Esc @1@Print Menu");
    status(73, 7, "@4@F1 @1@Help");
    draw_title();
    label_layout layout;
    uint32_t first = 0, last = 0;
    int mode = read_mode();
    if (mode != 0 && new_data_file == 1)
        no_contacts_notice();
    else if (mode != 0 && read_layout(layout) && read_run(mode, first, last))
        print_run(layout, first, last);
    close_printer();
    replace_status();
    help_scr = help_pages::print_menu;
    clear_pop();
}
