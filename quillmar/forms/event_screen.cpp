/*
 * Draws the five-slot event window and the frame of the event forms, moves the selection, and
 * shows the notices that wait for a key. A list screen passes a key to move_in_event_list, then
 * redraws with the new position through show_event_slots and show_event_counter. Drawing the slots
 * loads records into the shared `event`, so afterwards it holds the last one shown, not
 * necessarily the current one. Text goes to the cursor in the current window, which makes the
 * order of the calls matter.
 */
#include "quillmar/forms/event_screen.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "platform/video.h"
#include "pop/pop.h"
#include "pop/status.h"
#include "quillmar/help.h"
#include "quillmar/state.h"
#include "quillmar/store/contact_store.h"
#include "quillmar/store/event_store.h"

namespace {
constexpr int slots = 5;
constexpr int window_width = 60;

void rule(int attr)
{
    set_attr(attr);
    for (int i = 0; i < window_width; ++i)
        putch(0xC4);
}

void blank_row(int row)
{
    gotoxy(1, row);
    set_attr(0x77);
    for (int i = 0; i < window_width; ++i)
        putch(' ');
}

// The first record shown, by the number of records and the current one.
uint32_t first_shown(uint32_t count, uint32_t current_number)
{
    // The first test also keeps the unsigned subtractions below from wrapping. With 10 records,
    // current 5 starts at 3 and sits in the middle slot; current 8 fails the next test and starts
    // at 6, so slots show 6 to 10.
    if (count < 6 || current_number < 3)
        return 1;
    if (current_number < count - 2)
        return current_number - 2;
    return count - 4;
}

// A slot takes three rows from 3 * slot + 1: date and company, message, then a rule or a blank.
// Slot 1 starts on row 4 and slot 5 on row 16. Slot 5 gets no third row, because row 18 belongs to
// the counter. The event file must be open.
void show_slot(int slot, uint32_t number, bool is_current, bool rule_below)
{
    load_event(number);
    int row = 3 * slot + 1;
    gotoxy(1, row);
    set_attr(is_current ? 0x7F : 0x74);
    putch(' ');
    put_glyphs(event.date);
    cputs("   ");
    char disp_comp[44];
    std::memcpy(disp_comp, event.company, 43);
    disp_comp[43] = '\0';
    set_attr(0x78);
    put_glyphs(disp_comp);
    cputs("\n\r ");
    put_glyphs(event.comment);
    cputs("\n\r");
    if (rule_below)
        rule(0x7E);
    else if (slot < slots)
        blank_row(row + 2);
}
}  // namespace

// The rule starts where `title` leaves the cursor, so the title has to end with its own line
// break.
void draw_event_heading(const char* title)
{
    set_attr(0x77);
    putch(' ');
    set_attr(0x70);
    cputs(title);
    rule(0x7E);
}

void show_event_counter(uint32_t current_number, uint32_t count)
{
    gotoxy(2, 18);
    set_attr(0x75);
    // At the width of the largest counter (two 32-bit numbers), so no old digit stays.
    cprintf("%-21s", (std::to_string(current_number) + "/" + std::to_string(count)).c_str());
}

void show_event_slots(uint32_t count, uint32_t current_number)
{
    uint32_t first = first_shown(count, current_number);
    int shown = static_cast<int>(std::min<uint32_t>(count, slots));
    events.open(event_file, "rb");
    for (int slot = 1; slot <= slots; ++slot) {
        if (slot > shown) {
            // Clears the unused slots, so that a shorter list leaves no old events behind. The
            // limit of 18 spares the counter's row under slot 5.
            for (int row = 3 * slot + 1; row < 3 * slot + 4 && row < 18; ++row)
                blank_row(row);
            continue;
        }
        uint32_t number = first + static_cast<uint32_t>(slot) - 1;
        show_slot(slot, number, number == current_number, slot < shown);
    }
    events.close();
}

// Paging moves by four, so one of the five events stays in view. The clamp catches overshoot: PgDn
// from 8 of 10 gives 12, then 10. An empty list gives position 1, so callers must check `count`
// before loading. Other keys return before the clamp and leave `position` alone.
bool move_in_event_list(int scan_code, uint32_t& position, uint32_t count)
{
    switch (scan_code) {
    case scan::page_up: position = position <= 4 ? 1 : position - 4; break;
    case scan::page_down: position += 4; break;
    case scan::right:
    case scan::down: ++position; break;
    case scan::left:
    case scan::up:
        if (position > 0)
            --position;
        break;
    case scan::home: position = 1; break;
    case scan::end: position = count; break;
    default: return false;
    }
    position = std::clamp<uint32_t>(position, 1, std::max<uint32_t>(count, 1));
    return true;
}

uint32_t find_event_contact()
{
    // The whole list is searched: it stands in the order of insertion, which compares names
    // upper-cased, so stopping at the first greater name in byte order would miss ACME after
    // Abel.
    return find_company(event.company);
}

void not_in_database_notice(bool help_allowed)
{
    line_notice("Company not in database!", help_allowed);
}

namespace {
// The legend goes over the status line without saving it, so callers put store_status and
// replace_status around the notice, as show_contact does. Without `help_allowed`, F1 is a key like
// any other and closes the box.
void notice_at(int left, int wide, const char* text, bool help_allowed)
{
    status(1, 7, "@0@                            Press a key to continue");
    status(73, 7, "@4@F1 @1@Help");
    pop_up(left, 13, wide, 1, 4, 12, 1);
    set_text_color(15);
    cputs("\n\r ");
    cputs(text);
    gotoxy(1, 1);
    set_attr(0x44);
    putch(' ');
    hide();
    int key;
    if (help_allowed)
        read_answer(key);
    else
        read_scan(key);
    clear_pop();
}
}  // namespace

void line_notice(const char* text, bool help_allowed) { notice_at(27, 26, text, help_allowed); }

// A blank either side of the text; the frame runs from three columns left of the text area to
// two right of it, and those outer columns stand centred on the screen (the shadow aside).
void centred_notice(const char* text, bool help_allowed)
{
    const int wide = static_cast<int>(std::strlen(text)) + 2;
    // For 24 characters on an 80-column screen, `wide` is 26 and the text area starts at column
    // 28.
    notice_at((screen_cols - (wide + 6)) / 2 + 4, wide, text, help_allowed);
}

// F1 opens the help page once; a second F1 straight after it is returned as the answer.
int read_answer(int& key)
{
    int scan_code = read_scan(key);
    if (key == 0 && scan_code == scan::f1) {
        help();
        scan_code = read_scan(key);
    }
    return scan_code;
}

// Each label's text takes ten cells, which is why the input bars start at column 11. The line
// breaks put date, company and message on rows 4, 5 and 6.
const char* const event_date_label = "    Date:                                  \n\r";
const char* const event_company_label =
    " Company:                                                  \n\r";
const char* const event_message_label =
    " Message:                                                           ";

// Leaves the status line alone. `title` must end with a line break, or the 68-cell rule would not
// start on a row of its own.
void open_event_form(const char* title)
{
    pop_up(6, 10, 68, 7, 7, 14, 2);
    set_attr(0x70);
    cputs(title);
    set_attr(0x7E);
    for (int i = 0; i < 68; ++i)
        putch(0xC4);
    gotoxy(1, 1);
    set_attr(0x77);
    putch(' ');
}

void show_event_form_labels()
{
    status(1, 7, " @4@Esc @1@Cancel Add  @4@Enter @1@Accept Value");
    status(73, 7, "@4@F1 @1@Help");
    gotoxy(1, 4);
    set_attr(0x7F);
    cputs(event_date_label);
    cputs(event_company_label);
    cputs(event_message_label);
}
