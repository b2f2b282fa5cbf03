// Build step for the settings blocks inside the program files.
//
//   settings_check pad STAGE1 OFFSET TEMPLATE OUT   writes the linker script of the final link,
//                                                   with the filler sized so the block starts
//                                                   at OFFSET of the file
//   settings_check verify-quillmar PROGRAM          fails unless every default of the contact
//                                                   manager stands at its offset
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include <elf.h>

#include "core/password.h"

namespace {
std::string read_file(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The file offset of a section of an ELF64 file, or -1.
long section_offset(const std::string& image, const char* wanted)
{
    if (image.size() < sizeof(Elf64_Ehdr) || std::memcmp(image.data(), ELFMAG, SELFMAG) != 0)
        return -1;
    Elf64_Ehdr header;
    std::memcpy(&header, image.data(), sizeof header);
    auto section = [&](int index) {
        Elf64_Shdr entry{};
        std::size_t at = header.e_shoff + static_cast<std::size_t>(index) * header.e_shentsize;
        if (at + sizeof entry <= image.size())
            std::memcpy(&entry, image.data() + at, sizeof entry);
        return entry;
    };
    Elf64_Shdr names = section(header.e_shstrndx);
    for (int i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr entry = section(i);
        std::size_t name_at = names.sh_offset + entry.sh_name;
        if (name_at < image.size() && std::strcmp(image.c_str() + name_at, wanted) == 0)
            return static_cast<long>(entry.sh_offset);
    }
    return -1;
}

int pad(const char* stage1, long offset, const char* template_path, const char* out_path)
{
    long filler = section_offset(read_file(stage1), ".qm_settings_pad");
    if (filler < 0) {
        std::cerr << stage1 << ": no settings filler section\n";
        return 1;
    }
    long size = offset - filler;
    if (size < 1) {
        std::cerr << stage1 << ": the program's headers reach past offset " << offset << "\n";
        return 1;
    }
    std::string script =
        "qm_settings_pad_size = " + std::to_string(size) + ";\n" + read_file(template_path);
    if (read_file(out_path) != script)  // an unchanged script must not relink the program
        std::ofstream(out_path, std::ios::binary) << script;
    return 0;
}

struct expected_slot {
    long offset;
    std::string bytes;
    const char* name;
};

std::string word(int value)
{
    return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}
std::string text(const std::string& characters) { return characters + '\0'; }
std::string padded(const std::string& characters, std::size_t width)
{
    return text(characters + std::string(width - characters.size(), ' '));
}

std::vector<expected_slot> quillmar_defaults()
{
    unsigned char digest[password_digest_length];
    password_digest(std::string(password_length, ' ').c_str(), digest);
    std::string digest_bytes(reinterpret_cast<const char*>(digest), sizeof digest);
    return {
        {94670, word(1), "confirm"},
        {94672, word(0), "password_on"},
        {94674, word(0), "global_phone_override"},
        {94680, word(1), "envelope_capability"},
        {105978, word(66), "lines_per_page"},
        {105980, word(5), "left_margin"},
        {105982, word(5), "right_margin"},
        {105984, word(6), "top_margin"},
        {105986, word(6), "bottom_margin"},
        {105988, word(1), "hard_page_break"},
        {105990, word(1), "eject_page_when_done"},
        {105992, word(0), "split_records_over_pages"},
        {94748, padded("", 3), "default_area_code"},
        {94775, text("contacts"), "family"},
        {94784, text(digest_bytes), "password"},
        {94958, padded("", 50), "user_name"},
        {95009, padded("", 50), "user_street"},
        {95060, padded("", 40), "user_city"},
        {95101, padded("", 2), "user_state"},
        {95104, padded("", 10), "user_zip"},
        {96961, padded("c:\\quillmar\\", 57), "prog_dir"},
        {97019, padded("c:\\quillmar\\data\\", 57), "data_dir"},
    };
}

int verify(const char* program, const std::vector<expected_slot>& slots)
{
    std::string image = read_file(program);
    int faults = 0;
    for (const expected_slot& slot : slots) {
        auto at = static_cast<std::size_t>(slot.offset);
        if (at + slot.bytes.size() > image.size() ||
            image.compare(at, slot.bytes.size(), slot.bytes) != 0) {
            std::cerr << program << ": " << slot.name << " is not at offset " << slot.offset
                      << "\n";
            ++faults;
        }
    }
    return faults == 0 ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv)
{
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "pad" && argc == 6)
        return pad(argv[2], std::stol(argv[3]), argv[4], argv[5]);
    if (mode == "verify-quillmar" && argc == 3)
        return verify(argv[2], quillmar_defaults());
    std::cerr << "usage: settings_check pad STAGE1 OFFSET TEMPLATE OUT\n"
                 "       settings_check verify-quillmar PROGRAM\n";
    return 2;
}
