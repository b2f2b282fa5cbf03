// The add form: new contacts typed field by field and stored at their sorted places, one after
// the other, until Esc.
#pragma once

// Afterwards `current` is the last contact stored (1 when none was), `total` counts every
// stored contact and the company list is up to date. Esc loses only the contact being typed.
void add_rec();
