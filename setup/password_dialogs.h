// The start-up password: setting a new one and checking the current one. The password itself is
// never kept or shown: only its digest is compared and stored.
#pragma once

// Asks for a new password and then up to three times for it again. Returns 1 when it was
// confirmed; the `password` setting holds its digest from the first entry on.
int new_password();

// Up to three tries at the current password: 1 when one matched, 0 after three misses or Esc.
int verify_password();
