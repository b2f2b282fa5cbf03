// vCard files (versions 2.1, 3.0 and 4.0), as phones, mail programs and web address books write
// them: folded lines, escapes, quoted-printable values with soft line breaks, CHARSET
// parameters, several cards per file.
#pragma once

#include <string_view>

#include "quilport/incoming.h"

// The cards of `text`. A card without ORG (a person, as phones export them) takes its FN as the
// company. A file with no card, a card that does not end, or a line that is no content line is
// an error, and no card is given. So is a line longer than 1 MB, and a card that holds more than
// 1 MB of the text it is read for; the values of properties it is not read for (photos, keys) are
// passed over as they come and never held.
read_result read_vcards(text_lines& in, const contact_sink& take);
incoming_file read_vcards(std::string_view text);
