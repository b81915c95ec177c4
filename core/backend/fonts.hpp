#pragma once
// Device fonts as the host hands them to the player.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/shared_bytes.hpp"

namespace pennon_core {

// A font description: a name with bold and italic flags.
struct FontQuery {
    std::string name;
    bool bold = false;
    bool italic = false;
    bool operator==(const FontQuery&) const = default;
};

// One face of a device font: its file's bytes and the face's index in it.
struct FontDefinition {
    std::string name;
    bool bold = false;
    bool italic = false;
    std::shared_ptr<const pennon::SharedBytes> data;
    std::uint32_t face_index = 0;
};

// How the player hands a found face to its library.
using RegisterFont = std::function<void(FontDefinition)>;

// How eagerly the library may let go of device-font glyphs not shown lately.
enum class GlyphRelease : std::uint8_t { Level0 = 0, Level1 = 1, Level2 = 2 };

// The default font kinds text asks for by role rather than by name.
enum class DefaultFont : std::uint8_t {
    Sans = 0,
    Serif = 1,
    Typewriter = 2,
    JapaneseGothic = 3,
    JapaneseGothicMono = 4,
    JapaneseMincho = 5,
};

// Which CJK faces a fallback search tries first: the script the text was
// seen to be written in (kana: Japanese, Hangul: Korean).
enum class CjkHint : std::uint8_t { Japanese = 0, Korean = 1, SimplifiedChinese = 2, TraditionalChinese = 3 };

}  // namespace pennon_core
