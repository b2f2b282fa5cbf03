// Any bytes as the help file: F1 must show a page (or the notice of a page without its marker)
// and give back every cell it covered, whatever the numbers and lines say.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/headless.h"
#include "platform/video.h"
#include "quillmar/help.h"
#include "tests/fuzz/fuzz_drive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    headless_backend keys;
    fresh_program(keys);
    write_file("help.hlp", std::string(reinterpret_cast<const char*>(data), size));
    std::strcpy(help_file, "c:\\help.hlp");
    fillscr(7, 1, 177);
    const std::string before(reinterpret_cast<const char*>(video_memory()), screen_cells * 2);
    keys.key(27).key(27);  // Esc leaves the page; any key leaves the notice
    help_scr = 1;
    help();
    const std::string after(reinterpret_cast<const char*>(video_memory()), screen_cells * 2);
    require(after == before);
    set_backend(nullptr);
    return 0;
}
