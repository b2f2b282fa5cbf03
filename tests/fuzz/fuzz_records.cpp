// Any bytes as a family's contact file and event file: every record is read and shown in its
// window, the name list is rebuilt and searched, the due events counted. Shown fields stay in
// their window: closing it gives back the whole screen.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/headless.h"
#include "platform/video.h"
#include "quillmar/forms/contact_screen.h"
#include "quillmar/forms/event_screen.h"
#include "quillmar/store/contact_store.h"
#include "quillmar/store/event_store.h"
#include "quillmar/store/family_files.h"
#include "tests/fuzz/fuzz_drive.h"

namespace {
std::string whole_screen()
{
    return {reinterpret_cast<const char*>(video_memory()), screen_cells * 2};
}

void show_every_contact()
{
    for (uint32_t n = 1; n <= total; ++n) {
        const std::string before = whole_screen();
        pop_up(10, 4, 60, 19, 7, 14, 2);
        draw_contact_labels();
        load_record(n);
        show_company_and_street();
        show_lower_fields();
        clear_pop();
        require(whole_screen() == before);
    }
}

void show_every_event()
{
    for (uint32_t n = 1; n <= event_total; ++n) {
        const std::string before = whole_screen();
        pop_up(10, 4, 60, 19, 7, 14, 2);
        show_event_slots(event_total, n);
        show_event_counter(n, event_total);
        clear_pop();
        require(whole_screen() == before);
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    headless_backend keys;
    fresh_program(keys);
    // The first byte splits the input: contacts in front, events behind.
    std::size_t split = size == 0 ? 0 : (data[0] * (size - 1)) / 255 + 1;
    const char* bytes = reinterpret_cast<const char*>(data);
    write_file("quillmar/data/contacts.dat", std::string(bytes + (size ? 1 : 0), bytes + split));
    write_file("quillmar/data/contacts.evn", std::string(bytes + split, bytes + size));
    std::strcpy(family, "contacts");
    make_file_names();
    fillscr(7, 1, 177);
    if (new_data_file == 0) {
        show_every_contact();
        list_companies();
        check_duplicate();
    }
    if (new_event_file == 0) {
        show_every_event();
        count_due_events();
    }
    set_backend(nullptr);
    return 0;
}
