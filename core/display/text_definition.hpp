#pragma once
// A static text definition (DefineText, DefineText2) shared by every instance.
#include <cstdint>
#include <expected>
#include <memory>
#include <vector>

#include "render/matrix.hpp"
#include "swf/error.hpp"
#include "swf/types/text.hpp"

namespace swf::read {
class Reader;
}

namespace pennon_display {

struct TextShared {
    std::uint16_t id = 0;
    swf::Rectangle<swf::Twips> bounds{swf::Twips{0x7FFFFFF}, swf::Twips{0x7FFFFFF}, swf::Twips{0x7FFFFFF},
                                      swf::Twips{0x7FFFFFF}};
    pennon_render::Matrix text_matrix;
    std::vector<swf::types::TextRecord> records;

    // From a DefineText body (version 1) or DefineText2 (version 2).
    static std::expected<std::shared_ptr<TextShared>, swf::Error> from_define_text(swf::read::Reader& body,
                                                                                   std::uint8_t version);
};

}  // namespace pennon_display
