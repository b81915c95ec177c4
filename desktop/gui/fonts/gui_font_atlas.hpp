#pragma once
// The ImGui font atlas of the GUI fonts. ImGui bakes glyphs when the atlas is
// built, and a CJK face has tens of thousands: the atlas bakes Latin plus the
// characters the GUI's texts need, and is built again before the next frame
// when a frame showed a character not baked yet. Each build bumps `version`,
// which tells the GUI renderer to upload the atlas texture again.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "desktop/gui/fonts/gui_font_definitions.hpp"

namespace pennon_gui {

class GuiFontAtlas {
public:
    explicit GuiFontAtlas(GuiFontDefinitions definitions, float size_pixels = 13.0f);

    // The language's texts: their characters are baked at the next build.
    void want_text(std::string_view utf8);
    // Text a frame shows: a character never asked for makes the next
    // `prepare` build again. Each character is asked for once, whether or
    // not a font has it.
    void note_text(std::string_view utf8);
    // New definitions (a new device): the next `prepare` builds.
    void set_definitions(GuiFontDefinitions definitions);

    // Outside a frame (before NewFrame): builds the atlas when it was never
    // built or something new is wanted. True when built: upload it again.
    bool prepare(ImFontAtlas& atlas);

    std::uint64_t version() const { return version_; }
    // Whether the character was asked for at the last build (a font may
    // still lack it).
    bool baked(char32_t c) const;
    // The characters noted since the last build that it lacks.
    std::size_t waiting() const { return waiting_.size(); }

private:
    void want(char32_t c, bool from_frame);
    std::vector<ImWchar> glyph_ranges() const;

    GuiFontDefinitions definitions_;
    float size_pixels_;
    GuiFontDefinitions built_with_;  // keeps the baked fonts' bytes mapped
    std::set<char32_t> wanted_;
    std::set<char32_t> built_;
    std::set<char32_t> waiting_;
    std::set<std::string> refused_;  // warned about once
    std::vector<ImWchar> ranges_;    // lives as long as the atlas's font configs
    std::uint64_t version_ = 0;
    bool stale_ = true;
};

}  // namespace pennon_gui
