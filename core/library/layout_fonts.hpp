#pragma once
// The fonts text layout finds through the library: the movie's embedded
// fonts, the fonts registered for every movie and the host's device fonts.
#include <optional>

#include "core/text/font_set.hpp"

namespace pennon_core {
class UiBackend;
struct UpdateContext;
}  // namespace pennon_core
namespace pennon_render {
class FrameBackend;
}

namespace pennon_library {

class Library;
class MovieLibrary;

// The stage scale device text is measured at: (a, d) of the stage's view
// matrix over the viewport's scale factor (1 when that is not above 0).
std::pair<float, float> text_stage_scale(const Library& library, const pennon_render::FrameBackend& renderer);

class LibraryLayoutContext final : public pennon_text::LayoutContext {
public:
    // The update context's UI backend and stage scale.
    LibraryLayoutContext(Library& library, const MovieLibrary* movie, pennon_core::UpdateContext& ctx);
    // Without a UI backend there are no device fonts.
    LibraryLayoutContext(Library& library, const MovieLibrary* movie, pennon_core::UiBackend* ui,
                         std::pair<float, float> stage_scale = {1.0f, 1.0f})
        : library_(library), movie_(movie), ui_(ui), stage_scale_(stage_scale) {}

    const pennon_font::Font* get_embedded_font_by_name(const std::string& name, pennon_font::FontType type, bool bold,
                                                       bool italic) override;
    std::vector<const pennon_font::Font*> default_font(pennon_core::DefaultFont kind, bool bold, bool italic) override;
    std::vector<const pennon_font::Font*> get_or_sort_device_fonts(const std::string& name, bool bold,
                                                                   bool italic) override;
    pennon_text::FontSet with_char_fallbacks(const pennon_text::FontSet& set, pennon_wstr::WStr text, bool bold,
                                             bool italic) override;
    std::pair<float, float> stage_scale() override { return stage_scale_; }
    std::optional<std::uint64_t> fonts_revision() override;
    std::shared_ptr<pennon_text::LayoutContext> keep() override;

private:
    Library& library_;
    const MovieLibrary* movie_;
    pennon_core::UiBackend* ui_;
    std::pair<float, float> stage_scale_;
};

}  // namespace pennon_library
