// Build step for the settings blocks inside the program files, both read from the one table
// of slots in core/settings_slots.h.
//
//   settings_check pad PROGRAM STAGE1 TEMPLATE OUT   writes the linker script of the final link,
//                                                    with the filler sized so the block starts
//                                                    at its offset of the file
//   settings_check verify PROGRAM FILE               fails unless every shipped value stands at
//                                                    its offset of FILE
// PROGRAM names the program file: quillmar.exe or quilnote.exe.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include <elf.h>

#include "core/password.h"
#include "core/program_file.h"
#include "core/settings_slots.h"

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

const program_settings* program_named(const std::string& file)
{
    for (const program_settings* program : settings_programs)
        if (program->file == file)
            return program;
    std::cerr << file << ": no settings block is known for this program\n";
    return nullptr;
}

// The password slot ships the digest of twenty blanks, so Enter alone passes the check.
bool digest_is_of_blanks(const settings_slot& slot)
{
    unsigned char digest[password_digest_length];
    password_digest(std::string(password_length, ' ').c_str(), digest);
    return slot.shipped == std::string_view(reinterpret_cast<const char*>(digest), sizeof digest);
}

int verify(const char* path, const program_settings& program)
{
    std::string image = read_file(path);
    int faults = 0;
    for (const settings_slot& slot : program.slots) {
        std::string bytes = shipped_bytes(slot);
        auto at = static_cast<std::size_t>(slot.offset);
        if (at + bytes.size() > image.size() || image.compare(at, bytes.size(), bytes) != 0) {
            std::cerr << path << ": " << slot.name << " is not at offset " << slot.offset << "\n";
            ++faults;
        }
        if (slot.kind == slot_kind::digest && !digest_is_of_blanks(slot)) {
            std::cerr << path << ": " << slot.name << " is not the digest of twenty blanks\n";
            ++faults;
        }
    }
    return faults == 0 ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv)
{
    std::string mode = argc > 1 ? argv[1] : "";
    const program_settings* program = argc > 2 ? program_named(argv[2]) : nullptr;
    if (mode == "pad" && argc == 6 && program != nullptr)
        return pad(argv[3], program->base, argv[4], argv[5]);
    if (mode == "verify" && argc == 4 && program != nullptr)
        return verify(argv[3], *program);
    slot_values values;
    if (mode == "block" && argc == 4 && program != nullptr)
        return read_slots(argv[3], *program, values) ? 0 : 1;
    std::cerr << "usage: settings_check pad PROGRAM STAGE1 TEMPLATE OUT\n"
                 "       settings_check verify PROGRAM FILE\n"
                 "       settings_check block PROGRAM FILE\n"
                 "PROGRAM is quillmar.exe or quilnote.exe\n";
    return 2;
}
