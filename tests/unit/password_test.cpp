// The password digest: the shipped default is the digest of 20 blanks, and the digest depends
// on every character, case included.
#include "core/password.h"

#include <cstring>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "core/settings_slots.h"

namespace {
// Returned as a string of password_digest_length bytes, so a zero byte inside the digest is kept
// and the results can be compared and put in a set.
std::string digest_of(const std::string& typed20)
{
    unsigned char digest[password_digest_length];
    password_digest(typed20.c_str(), digest);
    return {reinterpret_cast<const char*>(digest), sizeof digest};
}

TEST(password_test, the_default_stored_password_is_the_digest_of_twenty_blanks)
{
    const unsigned char expected[password_digest_length] = {
        0xBC, 0xB8, 0x93, 0xC1, 0xA1, 0x32, 0x4E, 0x19, 0xA4, 0xAF,
        0xE5, 0xBD, 0x6C, 0x7F, 0xB7, 0x95, 0xE8, 0x6D, 0xFD, 0x17};
    EXPECT_EQ(digest_of(std::string(20, ' ')),
              std::string(reinterpret_cast<const char*>(expected), 20));
    unsigned char shipped[password_digest_length];
    quillmar_block().copy(qm_slot::password, shipped, sizeof shipped);
    EXPECT_EQ(std::memcmp(shipped, expected, sizeof shipped), 0);
}

TEST(password_test, every_character_counts)
{
    // Each text is exactly 20 characters long. The rows differ from one another in the case of the
    // first letter, in the last or next-to-last position, or in a lone first character against
    // blanks.
    const std::string typed[] = {
        "secret              ", "Secret              ", "secret             x",
        "secret            x ", "x                   ", std::string(20, ' '),
    };
    std::set<std::string> digests;
    for (const std::string& t : typed)
        digests.insert(digest_of(t));
    // The set drops equal digests, so its size reaches the number of texts only if no two of them
    // collide.
    EXPECT_EQ(digests.size(), std::size(typed));
    EXPECT_EQ(digest_of(typed[0]), digest_of(typed[0])) << "the same text, the same digest";
}
}  // namespace
