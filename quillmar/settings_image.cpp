// The contact manager's settings as delivered. The link step puts this block at its fixed offset
// in quillmar.exe (cmake/SettingsBlock.cmake); setup edits the bytes there.
#include "core/settings_slots.h"

namespace {
// 32-byte alignment keeps the block where the link step puts it, whatever the compiler's rule
// for objects of this size.
alignas(32) __attribute__((section(".qm_settings"),
                           used)) const settings_image<quillmar_settings.size()> image =
    make_settings_image<quillmar_settings.size()>(quillmar_settings);
}  // namespace

loaded_settings quillmar_block() { return {quillmar_settings, image.bytes}; }
