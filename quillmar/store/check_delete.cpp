#include "quillmar/store/check_delete.h"

#include "platform/console.h"
#include "pop/pop.h"

int check_delete()
{
    pop_up(33, 12, 13, 2, 4, 12, 1);
    set_text_color(15);
    gotoxy(1, 1);
    cputs("Delete Record");
    gotoxy(1, 2);
    cputs("   (Y/N) ?");
    // The cursor rests on an invisible cell just after the question.
    set_text_color(4);
    cputs(" ");
    gotoxy(11, 2);
    int key = get_key();
    if (key == 0) {
        get_key();  // an extended key is never a yes, whatever its scan code
        return 0;
    }
    return key == 'Y' || key == 'y' ? 1 : 0;
}
