// The start-up password is kept only as a one-way digest: Argon2id of the typed text padded with
// blanks to 20 characters, cut to 20 bytes.
#pragma once

inline constexpr int password_length = 20;
inline constexpr int password_digest_length = 20;

// `typed` holds exactly 20 characters (blanks included).
void password_digest(const char* typed, unsigned char* digest);
