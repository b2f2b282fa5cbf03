#include "quilport/fold.h"

std::string fold_to_ascii(char32_t cp)
{
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0))
        return "";
    return "?";
}
