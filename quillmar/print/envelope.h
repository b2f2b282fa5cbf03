// Alt-P in the contact browser and the two event lists: one envelope with the user's return
// address and the contact's address, ended by a form feed.
#pragma once

// The contact of the browser (`record`, when `help_scr` is the browser's page 12), else the
// contact of event `event_current`, which becomes the current contact. Nothing at all when
// `envelope_capability` is not 1.
void print_envelope();
