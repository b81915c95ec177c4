#pragma once
// What a font window keeps between GUI frames: the characters typed for
// lookup and the glyph atlas pages it made textures of. Pixels a page gains
// later are shown only after "Refresh".
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace pennon_core {

// One atlas page copied as premultiplied RGBA, shown through the GUI's
// texture of that name; a new copy has a new version.
struct AtlasPageTexture {
    std::string name;
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    std::uint64_t version = 0;
};

struct FontWindow {
    std::string glyph_info_input;
    // By (atlas name, page index).
    std::map<std::pair<std::string, std::size_t>, AtlasPageTexture> atlas_textures;
};

}  // namespace pennon_core
