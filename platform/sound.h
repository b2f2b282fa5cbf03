// The speaker: a short tone, given by the terminal's bell.
#pragma once

void sound_beep();
