// The settings block: the configuration of the contact manager and the event checker, kept as
// initialised data at fixed byte offsets of their program files. setup rewrites it in place;
// a program takes the values as it starts.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "the block stores little-endian words");

// File offset at which the contact manager's block starts. The first setting is 14 bytes in; the
// block starts on a 32-byte boundary because the linker aligns an object of this size so.
inline constexpr long quillmar_settings_offset = 94656;

// Integer settings are 16-bit words of which setup uses the low byte; text settings hold N
// characters and a NUL (setup writes the characters, never the NUL).
struct quillmar_settings {
    char lead[14];
    int16_t confirm;                // 94670
    int16_t password_on;            // 94672
    int16_t global_phone_override;  // 94674
    char gap_1[4];
    int16_t envelope_capability;  // 94680
    char gap_2[66];
    char default_area_code[4];  // 94748
    char gap_3[23];
    char family[9];              // 94775
    unsigned char password[21];  // 94784: the password's digest, raw bytes
    char gap_4[153];
    char user_name[51];    // 94958
    char user_street[51];  // 95009
    char user_city[41];    // 95060
    char user_state[3];    // 95101
    char user_zip[11];     // 95104
    char gap_5[1846];
    char prog_dir[58];  // 96961
    char data_dir[58];  // 97019
    char gap_6[8901];
    int16_t lines_per_page;            // 105978
    int16_t left_margin;               // 105980
    int16_t right_margin;              // 105982
    int16_t top_margin;                // 105984
    int16_t bottom_margin;             // 105986
    int16_t hard_page_break;           // 105988
    int16_t eject_page_when_done;      // 105990
    int16_t split_records_over_pages;  // 105992
};

#define QM_AT(field, offset) \
    (quillmar_settings_offset + offsetof(quillmar_settings, field) == (offset))
static_assert(QM_AT(confirm, 94670) && QM_AT(password_on, 94672) &&
              QM_AT(global_phone_override, 94674) && QM_AT(envelope_capability, 94680) &&
              QM_AT(default_area_code, 94748) && QM_AT(family, 94775) && QM_AT(password, 94784) &&
              QM_AT(user_name, 94958) && QM_AT(user_street, 95009) && QM_AT(user_city, 95060) &&
              QM_AT(user_state, 95101) && QM_AT(user_zip, 95104) && QM_AT(prog_dir, 96961) &&
              QM_AT(data_dir, 97019) && QM_AT(lines_per_page, 105978) &&
              QM_AT(left_margin, 105980) && QM_AT(right_margin, 105982) &&
              QM_AT(top_margin, 105984) && QM_AT(bottom_margin, 105986) &&
              QM_AT(hard_page_break, 105988) && QM_AT(eject_page_when_done, 105990) &&
              QM_AT(split_records_over_pages, 105992));
#undef QM_AT
static_assert(sizeof(quillmar_settings) == 105994 - quillmar_settings_offset);

// The block as this program file holds it. Read it only through settings_block(): the compiler
// must not fold the defaults into the code, or a value written by setup would never be seen.
extern const quillmar_settings settings_image;

inline const volatile quillmar_settings& settings_block() { return settings_image; }

inline int read_setting(const volatile int16_t& word) { return word; }

// Copies `size` bytes of a slot out of the block.
void copy_setting(void* dest, const volatile void* slot, std::size_t size);
