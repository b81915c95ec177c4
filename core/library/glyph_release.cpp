#include "core/library/glyph_release.hpp"

#include "base/log.hpp"
#include "core/library/library.hpp"

namespace pennon_library {

std::size_t release_unused_device_glyphs(Library& library) {
    std::size_t dropped = 0;
    for (const auto& font : library.device_fonts().all())
        if (const auto& face = font->face()) dropped += face->release_unused_glyphs();
    if (dropped > 0) PENNON_DEBUG("pennon_core::library", "Device font glyphs not shown lately let go of: {}", dropped);
    return dropped;
}

}  // namespace pennon_library
