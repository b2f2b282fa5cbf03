// Terminal bytes to the BIOS keyboard's codes: a character code, or 0 and a scan code, as a DOS
// key read returned them.
#pragma once

#include <optional>

#include "platform/backend.h"

// Scan codes of the extended keys the programs use.
namespace scan {
inline constexpr unsigned char f1 = 59, f2 = 60, f3 = 61, f4 = 62, f5 = 63, f6 = 64, f7 = 65,
                               f8 = 66, f9 = 67, f10 = 68, f11 = 133, f12 = 134;
inline constexpr unsigned char home = 71, up = 72, page_up = 73, left = 75, right = 77, end = 79,
                               down = 80, page_down = 81, insert = 82, del = 83;
inline constexpr unsigned char ctrl_left = 115, ctrl_right = 116, ctrl_end = 117,
                               ctrl_page_down = 118, ctrl_home = 119, ctrl_page_up = 132;
inline constexpr unsigned char shift_tab = 15;
inline constexpr unsigned char alt_0 = 129, alt_1 = 120;  // Alt-1 .. Alt-9 are 120 .. 128
inline constexpr unsigned char alt_e = 18, alt_o = 24, alt_p = 25, alt_f = 33, alt_l = 38,
                               alt_c = 46, alt_v = 47;
}  // namespace scan

// A source of terminal bytes. next(wait_ms) gives the next byte, or -1 when none arrives within
// wait_ms milliseconds (wait_ms < 0 waits for ever).
class byte_source {
public:
    virtual ~byte_source() = default;
    virtual int next(int wait_ms) = 0;
};

// How long the rest of an escape sequence may take to arrive after its ESC. An ESC with nothing
// after it within this time is the Esc key itself.
inline constexpr int escape_wait_ms = 25;

// Turns the bytes of a source into keys, one call at a time.
class key_decoder {
public:
    explicit key_decoder(byte_source& in) : in_(in) {}
    // Waits for one key. Gives nothing for input that is no key: the rest of an unknown escape
    // sequence is read and dropped, so its bytes never reach a screen as typed text.
    std::optional<key_event> next();

private:
    int read(int wait_ms);
    std::optional<key_event> after_escape();
    std::optional<key_event> control_sequence();
    std::optional<key_event> single_shift();
    std::optional<key_event> utf8(int first);

    byte_source& in_;
    int held_ = -1;  // a byte read ahead that starts the next key
};

// The scan code that Alt gives with this character, or 0 when there is none.
unsigned char alt_scan_code(int ch);
