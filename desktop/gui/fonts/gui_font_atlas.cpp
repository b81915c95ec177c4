/*
 * Collects the characters the GUI needs and bakes them into one ImGui font made from the
 * proportional family. wanted_ is the full target, waiting_ queues what frames showed, and built_
 * is what the last build was asked for. want_text and set_definitions mark the atlas stale, while
 * note_text only queues; prepare moves the queue into wanted_ and rebuilds if stale. wanted_ only
 * grows, so a rebuild keeps earlier characters.
 */
#include "desktop/gui/fonts/gui_font_atlas.hpp"

#include <imgui_internal.h>

#include "base/log.hpp"
#include "desktop/gui/fonts/face_check.hpp"

namespace pennon_gui {
namespace {

constexpr const char* kAtlasTarget = "pennon_desktop::gui::fonts";

// Always baked: Latin with its extensions, general punctuation (dashes,
// quotes, the ellipsis) and the replacement character.
constexpr std::pair<char32_t, char32_t> kAtlasLatin[] = {{0x20, 0x24F}, {0x2000, 0x206F}, {0xFFFD, 0xFFFD}};

// Decodes UTF-8 as the toolkit does for drawing; a malformed sequence is
// one replacement character.
template <class F>
void each_atlas_char(std::string_view s, F&& f) {
    const char* p = s.data();
    const char* end = p + s.size();
    while (p < end) {
        unsigned int c = 0;
        const int n = ImTextCharFromUtf8(&c, p, end);
        // Without progress p would stay in place, so the loop ends here instead of spinning.
        if (n <= 0) break;
        p += n;
        f(static_cast<char32_t>(c));
    }
}

// Characters the atlas can't hold (beyond 16 bits) or never draws.
bool atlas_can_bake(char32_t c) { return c >= 0x20 && c <= IM_UNICODE_CODEPOINT_MAX; }

}  // namespace

GuiFontAtlas::GuiFontAtlas(GuiFontDefinitions definitions, float size_pixels)
    : definitions_(std::move(definitions)), size_pixels_(size_pixels) {
    for (auto [a, b] : kAtlasLatin)
        for (char32_t c = a; c <= b; ++c) wanted_.insert(c);
}

void GuiFontAtlas::want(char32_t c, bool from_frame) {
    // Repeats stop here, so text shown every frame causes no further rebuild, even for a character
    // no font has. Refusing control characters also keeps 0 out of wanted_, where it would end the
    // range list early.
    if (!atlas_can_bake(c) || wanted_.contains(c)) return;
    if (from_frame) {
        waiting_.insert(c);
    } else {
        wanted_.insert(c);
        stale_ = true;
    }
}

void GuiFontAtlas::want_text(std::string_view utf8) {
    each_atlas_char(utf8, [&](char32_t c) { want(c, false); });
}

void GuiFontAtlas::note_text(std::string_view utf8) {
    each_atlas_char(utf8, [&](char32_t c) { want(c, true); });
}

void GuiFontAtlas::set_definitions(GuiFontDefinitions definitions) {
    definitions_ = std::move(definitions);
    stale_ = true;
}

bool GuiFontAtlas::baked(char32_t c) const { return built_.contains(c); }

// Folds the sorted set into inclusive first/last pairs: {0x41, 0x42, 0x43, 0x50} gives 0x41, 0x43,
// 0x50, 0x50, 0, the final 0 being ImGui's end mark.
std::vector<ImWchar> GuiFontAtlas::glyph_ranges() const {
    std::vector<ImWchar> out;
    for (auto it = wanted_.begin(); it != wanted_.end();) {
        const char32_t first = *it;
        char32_t last = first;
        for (++it; it != wanted_.end() && *it == last + 1; ++it) last = *it;
        out.push_back(static_cast<ImWchar>(first));
        out.push_back(static_cast<ImWchar>(last));
    }
    out.push_back(0);
    return out;
}

bool GuiFontAtlas::prepare(ImFontAtlas& atlas) {
    if (!waiting_.empty()) {
        wanted_.insert(waiting_.begin(), waiting_.end());
        waiting_.clear();
        stale_ = true;
    }
    if (!stale_) return false;
    // Clearing comes before ranges_ is replaced because the old font configs point into it;
    // built_with_ keeps the old font bytes mapped until the new build is done.
    atlas.Clear();
    ranges_ = glyph_ranges();
    bool first = true;
    auto family = definitions_.families.find(FontFamily::proportional());
    if (family != definitions_.families.end()) {
        std::set<std::string> added;
        for (const auto& name : family->second) {
            // A font standing for several groups is baked once.
            if (!added.insert(name).second) continue;
            auto data = definitions_.font_data.find(name);
            if (data == definitions_.font_data.end()) continue;
            ImFontConfig config;
            // The first font added opens the ImFont and later ones merge into it. A skipped font
            // leaves first true, so with A refused, B opens and C merges.
            config.MergeMode = !first;
            config.SizePixels = size_pixels_;
            config.GlyphRanges = ranges_.data();
            if (!data->second.bytes) {
                atlas.AddFontDefault(&config);
            } else {
                auto bytes = data->second.bytes->bytes();
                if (!bakeable_face(bytes, data->second.index)) {
                    if (refused_.insert(name).second)
                        PENNON_WARN(kAtlasTarget, "The GUI can't draw with the font {}: it can't be read", name);
                    continue;
                }
                config.FontNo = static_cast<int>(data->second.index);
                // The atlas reads the mapped file in place: it neither copies
                // it (as it would data it doesn't own) nor frees it.
                config.FontDataOwnedByAtlas = true;
                atlas.AddFontFromMemoryTTF(const_cast<std::uint8_t*>(bytes.data()), static_cast<int>(bytes.size()),
                                           size_pixels_, &config, ranges_.data());
                // The atlas holds its own copy of config, so the flag is turned back on that copy;
                // left true, Clear would free the mapped memory.
                atlas.ConfigData.back().FontDataOwnedByAtlas = false;
            }
            first = false;
        }
    }
    // No family entry could be used, so ImGui's default keeps the atlas from having no font.
    if (first) atlas.AddFontDefault();
    if (!atlas.Build()) PENNON_WARN(kAtlasTarget, "The GUI's font atlas couldn't be built");
    built_ = wanted_;
    built_with_ = definitions_;
    stale_ = false;
    ++version_;
    return true;
}

}  // namespace pennon_gui
