#include "pop/out.h"

#include "platform/console.h"

void out(const char* t, int fg, int bg)
{
    set_text_color(fg);
    set_text_background(bg);
    put_glyphs(t);  // a stored value: its control bytes show as glyphs
}
