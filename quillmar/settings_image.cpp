// The contact manager's settings as delivered. The link step puts this object at its fixed
// offset in quillmar.exe (see the block's layout in core/settings.h); setup edits the bytes there.
#include "core/settings.h"

// 32-byte alignment keeps the object where the link step puts it, whatever the compiler's rule
// for objects of this size.
alignas(32) __attribute__((section(".qm_settings"),
                           used)) const quillmar_settings settings_image = {
    .lead = {},
    .confirm = 1,
    .password_on = 0,
    .global_phone_override = 0,
    .gap_1 = {},
    .envelope_capability = 1,
    .gap_2 = {},
    .default_area_code = "   ",
    .gap_3 = {},
    .family = "contacts",
    // The digest of twenty blanks: Enter alone passes the check when the password is switched on.
    .password = {0xBC, 0xB8, 0x93, 0xC1, 0xA1, 0x32, 0x4E, 0x19, 0xA4, 0xAF,
                 0xE5, 0xBD, 0x6C, 0x7F, 0xB7, 0x95, 0xE8, 0x6D, 0xFD, 0x17},
    .gap_4 = {},
    .user_name = "                                                  ",
    .user_street = "                                                  ",
    .user_city = "                                        ",
    .user_state = "  ",
    .user_zip = "          ",
    .gap_5 = {},
    .prog_dir = "c:\\quillmar\\                                             ",
    .data_dir = "c:\\quillmar\\data\\                                        ",
    .gap_6 = {},
    .lines_per_page = 66,
    .left_margin = 5,
    .right_margin = 5,
    .top_margin = 6,
    .bottom_margin = 6,
    .hard_page_break = 1,
    .eject_page_when_done = 1,
    .split_records_over_pages = 0,
};
