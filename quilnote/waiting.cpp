#include "quilnote/waiting.h"

#include <string>

#include "quilnote/checker.h"

namespace {
// The message as plain lines, for standard output that is no terminal: nobody is there to answer.
[[noreturn]] void tell(const std::string& family)
{
    say(("Q u i l l m a r -- Event Checker\n\n You have events waiting to be taken\n care of in "
         "the file " +
         family +
         ".\n\n In addition, there may be events that\n need attending to in other files.\n")
            .c_str());
    leave();
}
}  // namespace

void waiting(const char* file)
{
    std::string family = file;
    family.resize(family.find('.'));
    tell(family);
}
