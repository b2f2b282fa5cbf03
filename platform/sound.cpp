/*
 * Forwards each tone to whichever backend is current at the call.
 */
#include "platform/sound.h"

#include "platform/backend.h"

void sound_beep() { current_backend().beep(); }
