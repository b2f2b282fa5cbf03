// The PC speaker: its short tone becomes the terminal's bell.
#pragma once

void sound_beep();
