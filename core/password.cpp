#include "core/password.h"

#include <cstdlib>

#include <argon2.h>

namespace {
// The salt only has to keep this program's digests apart from other programs' ones; it is not
// a secret. The costs keep one check well under a tenth of a second.
constexpr unsigned char application_salt[16] = {'Q', 'u', 'i', 'l', 'l', 'm', 'a', 'r',
                                                '-', 'p', 'a', 's', 's', 'w', 'r', 'd'};
constexpr uint32_t time_cost = 2;
constexpr uint32_t memory_cost_kib = 19456;
constexpr uint32_t lanes = 1;
}  // namespace

void password_digest(const char* typed, unsigned char* digest)
{
    int result = argon2id_hash_raw(time_cost, memory_cost_kib, lanes, typed, password_length,
                                   application_salt, sizeof application_salt, digest,
                                   password_digest_length);
    if (result != ARGON2_OK)
        std::abort();  // only a failed allocation gets here; no check may pass by accident
}
