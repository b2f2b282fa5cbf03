// The settings slots: the configuration of the contact manager and the event checker, kept as
// initialised data at fixed byte offsets of their program files. setup rewrites them, the
// checker rewrites its remembered directory; a program takes the values as it starts.
//
// Each program file has one table of slots below. The link step places the block it builds,
// tools/settings_check proves the built file against it, the programs read their values through
// it and the writers of program files (core/program_file.h) find their slots in it.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

static_assert(std::endian::native == std::endian::little, "the block stores little-endian words");

enum class slot_kind {
    word,    // a 16-bit little-endian number of which only the low byte is used and written
    text,    // `width` characters, blank-padded, then a NUL that no writer touches
    digest,  // `width` raw bytes of any value (never trimmed), then a NUL
    c_text,  // a text ended by its NUL and padded with blanks to `width` bytes, then a NUL
};

struct settings_slot {
    int id;                 // the slot's place in its table
    std::string_view name;  // the program variable the slot fills
    long offset;            // of the slot's first byte in the program file
    int width;              // bytes of the value: 2 for a word, else without the final NUL
    slot_kind kind;
    int number;  // shipped value of a word
    // Shipped value of the other kinds: the digest's bytes, or the text before its padding
    // (the blanks up to `width`, and for a c_text the NUL before them).
    std::string_view shipped;
};

// Byte `at` (0 to width - 1) of a slot's shipped value, other than a word's.
constexpr char shipped_byte(const settings_slot& slot, std::size_t at)
{
    if (at < slot.shipped.size())
        return slot.shipped[at];
    return slot.kind == slot_kind::c_text && at == slot.shipped.size() ? '\0' : ' ';
}

// Bytes the slot covers in the file, its final NUL included.
constexpr int slot_footprint(const settings_slot& slot)
{
    return slot.kind == slot_kind::word ? 2 : slot.width + 1;
}

// Bytes a writer may change, from the slot's first byte: a word's high byte and a text's final
// NUL stay as shipped.
constexpr int slot_writable(const settings_slot& slot)
{
    return slot.kind == slot_kind::word ? 1 : slot.width;
}

struct program_settings {
    std::string_view file;  // the program file's name, as setup finds it in the current directory
    long base;              // file offset of the block's first byte, a multiple of 32
    std::span<const settings_slot> slots;

    constexpr long end() const
    {
        const settings_slot& last = slots.back();
        return last.offset + slot_footprint(last);
    }
    constexpr std::size_t size() const { return static_cast<std::size_t>(end() - base); }
    constexpr const settings_slot& operator[](int id) const { return slots[id]; }
};

// Slot ids of quillmar.exe, in the order of the table.
namespace qm_slot {
enum : int {
    confirm,
    password_on,
    global_phone_override,
    envelope_capability,
    default_area_code,
    family,
    password,
    user_name,
    user_street,
    user_city,
    user_state,
    user_zip,
    prog_dir,
    data_dir,
    lines_per_page,
    left_margin,
    right_margin,
    top_margin,
    bottom_margin,
    hard_page_break,
    eject_page_when_done,
    split_records_over_pages,
};
}  // namespace qm_slot

// The digest of twenty blanks: Enter alone passes the check when the password is switched on.
inline constexpr std::string_view blank_password_digest{
    "\xBC\xB8\x93\xC1\xA1\x32\x4E\x19\xA4\xAF\xE5\xBD\x6C\x7F\xB7\x95\xE8\x6D\xFD\x17", 20};

inline constexpr settings_slot quillmar_slots[] = {
    {qm_slot::confirm, "confirm", 94670, 2, slot_kind::word, 1, {}},
    {qm_slot::password_on, "password_on", 94672, 2, slot_kind::word, 0, {}},
    {qm_slot::global_phone_override, "global_phone_override", 94674, 2, slot_kind::word, 0, {}},
    {qm_slot::envelope_capability, "envelope_capability", 94680, 2, slot_kind::word, 1, {}},
    {qm_slot::default_area_code, "default_area_code", 94748, 3, slot_kind::text, 0, ""},
    {qm_slot::family, "family", 94775, 8, slot_kind::text, 0, "contacts"},
    {qm_slot::password, "password", 94784, 20, slot_kind::digest, 0, blank_password_digest},
    {qm_slot::user_name, "user_name", 94958, 50, slot_kind::text, 0, ""},
    {qm_slot::user_street, "user_street", 95009, 50, slot_kind::text, 0, ""},
    {qm_slot::user_city, "user_city", 95060, 40, slot_kind::text, 0, ""},
    {qm_slot::user_state, "user_state", 95101, 2, slot_kind::text, 0, ""},
    {qm_slot::user_zip, "user_zip", 95104, 10, slot_kind::text, 0, ""},
    {qm_slot::prog_dir, "prog_dir", 96961, 57, slot_kind::text, 0, "c:\\quillmar\\"},
    {qm_slot::data_dir, "data_dir", 97019, 57, slot_kind::text, 0, "c:\\quillmar\\data\\"},
    {qm_slot::lines_per_page, "lines_per_page", 105978, 2, slot_kind::word, 66, {}},
    {qm_slot::left_margin, "left_margin", 105980, 2, slot_kind::word, 5, {}},
    {qm_slot::right_margin, "right_margin", 105982, 2, slot_kind::word, 5, {}},
    {qm_slot::top_margin, "top_margin", 105984, 2, slot_kind::word, 6, {}},
    {qm_slot::bottom_margin, "bottom_margin", 105986, 2, slot_kind::word, 6, {}},
    {qm_slot::hard_page_break, "hard_page_break", 105988, 2, slot_kind::word, 1, {}},
    {qm_slot::eject_page_when_done, "eject_page_when_done", 105990, 2, slot_kind::word, 1, {}},
    {qm_slot::split_records_over_pages,
     "split_records_over_pages",
     105992,
     2,
     slot_kind::word,
     0,
     {}},
};

// Slot ids of quilnote.exe.
namespace qn_slot {
enum : int {
    quillmar,        // path of the contact manager's program file
    remembered_dir,  // the data directory searched last
};
}  // namespace qn_slot

inline constexpr settings_slot quilnote_slots[] = {
    {qn_slot::quillmar, "quillmar", 20433, 114, slot_kind::text, 0, "c:\\quillmar\\quillmar.exe"},
    {qn_slot::remembered_dir, "remembered_dir", 20832, 99, slot_kind::c_text, 0,
     "c:\\quillmar\\data"},
};

// The first setting of each block lies a little after an offset the linker keeps: an object of
// this size is aligned to 32 bytes.
inline constexpr program_settings quillmar_settings{"quillmar.exe", 94656, quillmar_slots};
inline constexpr program_settings quilnote_settings{"quilnote.exe", 20416, quilnote_slots};
inline constexpr const program_settings* settings_programs[] = {&quillmar_settings,
                                                                &quilnote_settings};

// True when the table can be laid out as it says: slots in offset order inside the block, none
// sharing a byte with another, shipped values of the width and kind they claim.
constexpr bool well_formed(const program_settings& program)
{
    if (program.base % 32 != 0 || program.slots.empty())
        return false;
    long next_free = program.base;
    for (std::size_t i = 0; i < program.slots.size(); ++i) {
        const settings_slot& slot = program.slots[i];
        if (slot.id != static_cast<int>(i) || slot.offset < next_free)
            return false;
        if (slot.kind == slot_kind::word) {
            if (slot.width != 2 || slot.number < 0 || slot.number > 255 || !slot.shipped.empty())
                return false;
        } else if (slot.kind == slot_kind::digest
                       ? static_cast<int>(slot.shipped.size()) != slot.width
                       : static_cast<int>(slot.shipped.size()) >=
                             slot.width + (slot.kind == slot_kind::text)) {
            return false;
        } else if (slot.kind != slot_kind::digest) {
            for (char ch : slot.shipped)
                if (ch < ' ' || ch > '~')
                    return false;
        }
        next_free = slot.offset + slot_footprint(slot);
    }
    return true;
}
static_assert(well_formed(quillmar_settings) && well_formed(quilnote_settings));

// A block as the link step puts it into a program file: the shipped values at their places,
// zero bytes everywhere else (the NUL after each text among them).
template <std::size_t size>
struct settings_image {
    unsigned char bytes[size];
};

template <std::size_t size>
consteval settings_image<size> make_settings_image(const program_settings& program)
{
    if (size != program.size())
        throw "the image must have the size of the block";
    settings_image<size> image{};
    for (const settings_slot& slot : program.slots) {
        std::size_t at = static_cast<std::size_t>(slot.offset - program.base);
        if (slot.kind == slot_kind::word) {
            image.bytes[at] = static_cast<unsigned char>(slot.number & 0xFF);
            image.bytes[at + 1] = static_cast<unsigned char>(slot.number >> 8);
        } else {
            for (std::size_t i = 0; i < static_cast<std::size_t>(slot.width); ++i)
                image.bytes[at + i] = static_cast<unsigned char>(shipped_byte(slot, i));
        }
    }
    return image;
}

// A program's own block, as it was loaded with its program file. Every read goes through a
// volatile pointer: the compiler must not fold the shipped values into the code, or a value
// written into the file would never be seen.
class loaded_settings {
public:
    loaded_settings(const program_settings& program, const volatile unsigned char* block)
        : program_(program), block_(block)
    {
    }
    int word(int id) const;
    // Copies the slot with its final NUL, or the first `room` bytes of it when that is less.
    void copy(int id, void* dest, std::size_t room) const;
    // As copy(), for a value the program builds on (a path): when what the block holds breaks
    // the rule setup holds the slot to (slot_value_valid), as only a damaged program file can,
    // the slot's shipped value is copied instead and the result is false.
    bool copy_valid(int id, void* dest, std::size_t room) const;

private:
    const program_settings& program_;
    const volatile unsigned char* block_;
};

// The block of the program this is linked into, defined beside each program's main.
loaded_settings quillmar_block();
loaded_settings quilnote_block();

// A data family's name: 1 to 8 letters, digits or any of _ - $ ~ ! # % & ' ( ) @ ^ { }, the
// characters a DOS file name may hold.
bool is_family_name(std::string_view name);

// A directory as setup takes one, trailing blanks aside: a drive letter, ":" and "" first, a
// closing "", and no control character.
bool is_setting_directory(std::string_view dir);
// The program directory also holds no blank: the checker's path to the contact manager is that
// directory up to its first blank.
bool is_program_directory(std::string_view dir);

// Whether `value` (the bytes of slot `id` as a program file holds them) keeps the rule setup
// holds that slot to: the family-name rule, a directory with its drive. A slot without a rule
// always does.
bool slot_value_valid(const program_settings& program, int id, std::string_view value);

// The bytes a slot shows in a program file as shipped (slot_footprint of them), its final NUL
// included; a word's two bytes, little-endian.
std::string shipped_bytes(const settings_slot& slot);
