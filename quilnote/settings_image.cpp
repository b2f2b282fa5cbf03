// The event checker's settings as delivered. The link step puts this block at its fixed offset
// in quilnote.exe (cmake/SettingsBlock.cmake); setup writes the contact manager's path there and
// the checker its remembered directory.
#include "core/settings_slots.h"

namespace {
// 32-byte alignment keeps the block where the link step puts it, whatever the compiler's rule
// for objects of this size.
alignas(32) __attribute__((section(".qm_settings"),
                           used)) const settings_image<quilnote_settings.size()> image =
    make_settings_image<quilnote_settings.size()>(quilnote_settings);
}  // namespace

loaded_settings quilnote_block() { return {quilnote_settings, image.bytes}; }
