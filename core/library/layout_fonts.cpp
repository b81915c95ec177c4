/*
 * Answers the font questions of text layout from the library and, where a UI backend is present,
 * from the host's fonts. LibraryLayoutContext works on a library at hand; KeptLayoutContext holds
 * the arena, root and pointers instead, and builds a fresh library view and LibraryLayoutContext
 * for each lookup. Layout works with plain Font pointers and DeviceFonts with arena handles, so
 * results are converted on the way out, and with_char_fallbacks has to find the main font's handle
 * again.
 */
#include "core/library/layout_fonts.hpp"

#include <cmath>

#include "core/library/device_fonts.hpp"
#include "core/library/library.hpp"
#include "core/player/update_context.hpp"
#include "render/backend.hpp"

namespace pennon_library {
namespace {

// Keeps the order, which is the fonts' rank. The pointers own nothing and do not keep a font alive
// in the arena.
std::vector<const pennon_font::Font*> pointers(const std::vector<pennon_gc::Gc<Font>>& fonts) {
    std::vector<const pennon_font::Font*> out;
    out.reserve(fonts.size());
    for (const auto& f : fonts) out.push_back(f.get());
    return out;
}

// The context a field keeps for its layout made on first read. Every read
// of a field happens in a mutation of the arena it lives in: each lookup
// makes a view of the library in that one. The movie's library lives as
// long as the movie, which the field's object holds, and the UI backend as
// long as the player.
class KeptLayoutContext final : public pennon_text::LayoutContext {
    // The mutation, the library view and the context end with this call, in reverse order of their
    // making. `auto` returns by value, and what f returns must not point into any of the three;
    // pointers to arena fonts are fine.
    template <class F>
    auto with(F&& f) {
        pennon_gc::Mutation mc(arena_);
        Library library(mc, root_);
        LibraryLayoutContext c(library, movie_, ui_, stage_scale_);
        return f(c);
    }

public:
    KeptLayoutContext(pennon_gc::ArenaCore& arena, pennon_core::GcRootData& root, const MovieLibrary* movie,
                      pennon_core::UiBackend* ui, std::pair<float, float> stage_scale)
        : arena_(arena), root_(root), movie_(movie), ui_(ui), stage_scale_(stage_scale) {}

    const pennon_font::Font* get_embedded_font_by_name(const std::string& name, pennon_font::FontType type, bool bold,
                                                       bool italic) override {
        return with([&](LibraryLayoutContext& c) { return c.get_embedded_font_by_name(name, type, bold, italic); });
    }
    std::vector<const pennon_font::Font*> default_font(pennon_core::DefaultFont kind, bool bold, bool italic) override {
        return with([&](LibraryLayoutContext& c) { return c.default_font(kind, bold, italic); });
    }
    std::vector<const pennon_font::Font*> get_or_sort_device_fonts(const std::string& name, bool bold,
                                                                   bool italic) override {
        return with([&](LibraryLayoutContext& c) { return c.get_or_sort_device_fonts(name, bold, italic); });
    }
    pennon_text::FontSet with_char_fallbacks(const pennon_text::FontSet& set, pennon_wstr::WStr text, bool bold,
                                             bool italic) override {
        return with([&](LibraryLayoutContext& c) { return c.with_char_fallbacks(set, text, bold, italic); });
    }
    // The scale from when the context was made: a later change of the stage view does not reach a
    // kept context.
    std::pair<float, float> stage_scale() override { return stage_scale_; }
    // Read anew on each call, unlike the scale, so a kept context notices fonts registered since
    // it was made.
    std::optional<std::uint64_t> fonts_revision() override {
        return with([&](LibraryLayoutContext& c) { return c.fonts_revision(); });
    }
    // The copy refers to the same arena, root, movie and backend, and carries the same scale.
    std::shared_ptr<pennon_text::LayoutContext> keep() override { return std::make_shared<KeptLayoutContext>(*this); }

private:
    pennon_gc::ArenaCore& arena_;
    pennon_core::GcRootData& root_;
    const MovieLibrary* movie_;
    pennon_core::UiBackend* ui_;
    std::pair<float, float> stage_scale_;
};

}  // namespace

// Passes the arena and root, not the library, because library_ is only a reference and the kept
// context may outlive what it refers to.
std::shared_ptr<pennon_text::LayoutContext> LibraryLayoutContext::keep() {
    return std::make_shared<KeptLayoutContext>(library_.arena(), library_.root(), movie_, ui_, stage_scale_);
}

std::pair<float, float> text_stage_scale(const Library& library, const pennon_render::FrameBackend& renderer) {
    float factor = static_cast<float>(renderer.viewport_dimensions().scale_factor);
    // A factor of zero, below zero, infinite or NaN counts as 1, which keeps the division below
    // finite for a finite view.
    if (!(std::isfinite(factor) && factor > 0)) factor = 1.0f;
    const auto& view = library.stage_view_matrix();
    // A view scale of 3 at a factor of 2 gives 1.5. Only the two diagonal terms are used, so
    // rotation and skew do not enter.
    return {view.a / factor, view.d / factor};
}

LibraryLayoutContext::LibraryLayoutContext(Library& library, const MovieLibrary* movie, pennon_core::UpdateContext& ctx)
    : LibraryLayoutContext(library, movie, &ctx.ui, text_stage_scale(library, ctx.renderer)) {}

const pennon_font::Font* LibraryLayoutContext::get_embedded_font_by_name(const std::string& name,
                                                                         pennon_font::FontType type, bool bold,
                                                                         bool italic) {
    // The namespace is spelled out to reach the free function; the bare name would find this
    // method itself. A font not found becomes null.
    auto f = pennon_library::get_embedded_font_by_name(library_, name, type, bold, italic, movie_);
    return f ? f->get() : nullptr;
}

std::optional<std::uint64_t> LibraryLayoutContext::fonts_revision() {
    // Without a UI backend or a movie, lookups answer differently.
    const std::uint64_t sources = (ui_ ? 1 : 0) | (movie_ ? 2 : 0);
    // The low two bits tell the sources apart and the rest is the sum of both counts: 5 and 2 with
    // backend and movie give 7 << 2 | 3 = 31. The sum shows each change only while neither count
    // ever falls, as a fall in one could hide a rise in the other.
    return ((fonts_epoch() + library_.default_fonts_revision()) << 2) | sources;
}

std::vector<const pennon_font::Font*> LibraryLayoutContext::default_font(pennon_core::DefaultFont kind, bool bold,
                                                                         bool italic) {
    // Without a host the answer is an empty list, so callers must cope with having no main font.
    if (!ui_) return {};
    return pointers(DeviceFonts(library_, *ui_).default_font(kind, bold, italic));
}

std::vector<const pennon_font::Font*> LibraryLayoutContext::get_or_sort_device_fonts(const std::string& name, bool bold,
                                                                                     bool italic) {
    if (!ui_) return {};
    return pointers(DeviceFonts(library_, *ui_).get_or_sort_device_fonts(name, bold, italic));
}

pennon_text::FontSet LibraryLayoutContext::with_char_fallbacks(const pennon_text::FontSet& set, pennon_wstr::WStr text,
                                                               bool bold, bool italic) {
    // Fallbacks are device fonts for a device main font; find the main font's
    // arena handle among the device fonts the library keeps.
    if (!ui_ || set.main()->type != pennon_font::FontType::Device) return set;
    DeviceFonts fonts(library_, *ui_);
    // A sorted set's faces that wait for a character come first, in rank.
    std::vector<const pennon_font::Font*> sorted{set.main()};
    // load_sorted_for_text expects all that the sort has loaded, best first, so the main font
    // leads and the fallbacks follow in their order.
    sorted.insert(sorted.end(), set.fallbacks().begin(), set.fallbacks().end());
    std::optional<pennon_text::FontSet> ranked;
    if (auto more = fonts.load_sorted_for_text(sorted, text)) {
        const auto all = pointers(*more);
        // The answer replaces the given set and does not add to it: for fonts A, B, C, A becomes
        // the main font and B, C the fallbacks. front() relies on the list holding at least one
        // font. The window setting is carried over.
        ranked.emplace(all.front(), std::vector<const pennon_font::Font*>(all.begin() + 1, all.end()), set.windows());
    }
    const pennon_text::FontSet& base = ranked ? *ranked : set;
    auto main = library_.device_fonts().find(
        FontQuery{pennon_font::FontType::Device, base.main()->descriptor}.with_style(bold, italic));
    // find may settle for another style, and another font may be stored under this name. Only a
    // handle to the very font layout uses will do; otherwise the set goes back without host
    // fallbacks, though still with any faces the sort has just loaded.
    if (!main || main->get() != base.main()) return base;
    // Only the main font has a handle here, so it goes in alone; the fallbacks of `base` are
    // joined again below.
    FontSet lib_set{*main, {}};
    FontSet widened = fonts.with_char_fallbacks(lib_set, text, bold, italic);
    if (widened.fallbacks.empty()) return base;
    std::vector<const pennon_font::Font*> fallbacks = base.fallbacks();
    // Host fallbacks go behind those already in the set, so the sort's own faces keep their
    // precedence.
    for (const auto& f : widened.fallbacks) fallbacks.push_back(f.get());
    return pennon_text::FontSet(base.main(), std::move(fallbacks), base.windows());
}

}  // namespace pennon_library
