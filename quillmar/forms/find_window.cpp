#include "quillmar/forms/find_window.h"

#include <cstring>

#include "platform/console.h"
#include "pop/out.h"
#include "pop/pop.h"
#include "pop/status.h"
#include "quillmar/fields/entry.h"
#include "quillmar/forms/event_screen.h"
#include "quillmar/help_pages.h"
#include "quillmar/state.h"

namespace {
// The window in the style of the other small windows: light grey, a yellow double frame,
// "Find: " and the 40-character field. False on Esc, which leaves find_text as it was.
bool ask_find_text()
{
    char kept[sizeof find_text];
    std::memcpy(kept, find_text, sizeof kept);
    status(1, 7, " @4@Esc @1@Cancel  @4@Enter @1@Find");
    status(73, 7, "@4@F1 @1@Help");
    pop_up(15, 12, 50, 1, 7, 14, 2);
    gotoxy(2, 1);
    set_attr(0x7F);
    cputs("Find: ");
    gotoxy(8, 1);
    out(find_text, 10, 0);
    gotoxy(8, 1);
    bool accepted = entry(find_text, 40, 40, 10, 0, 0) == 0;
    if (!accepted)
        std::memcpy(find_text, kept, sizeof kept);
    clear_pop();
    return accepted;
}
}  // namespace

uint32_t find_record(const char* file_name, const record_layout& layout, uint32_t after,
                     uint32_t count)
{
    store_status();
    const int caller_help = help_scr;
    help_scr = help_pages::find;
    uint32_t found = 0;
    if (ask_find_text()) {
        const search_text text(find_text);
        if (!text.empty()) {
            found = find_next_record(file_name, layout, text, after, count);
            if (found == 0)
                line_notice("Not found!", true);
        }
    }
    help_scr = caller_help;
    replace_status();
    return found;
}
