#pragma once
// Fonts for layout tests: DejaVu Sans embedded as DefineFont3 (made from the
// system file), DejaVu Sans and Liberation Sans as device fonts, a context
// that hands them out as a library and host would, and one that forwards to
// another.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/common/preparse.hpp"
#include "core/text/font_set.hpp"
#include "core/text/layout.hpp"
#include "swfbuild/font_tags.hpp"

namespace pennon_text::testing {

inline const char* const DEJAVU_SANS_PATH = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const char* const LIBERATION_SANS_PATH = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

inline std::shared_ptr<const pennon::SharedBytes> read_file(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return pennon::shared_bytes({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
}

// Printable ASCII, a few Latin-1 letters and the bullet.
inline std::vector<char32_t> embedded_chars() {
    std::vector<char32_t> cs;
    for (char32_t c = 0x20; c < 0x7F; ++c) cs.push_back(c);
    for (char32_t c : U"\u00e9\u00e8\u00fc\u2022") cs.push_back(c);
    cs.pop_back();  // the terminator
    return cs;
}

struct EmbeddedFont {
    std::shared_ptr<const std::vector<std::uint8_t>> body;
    Font font;
};

inline EmbeddedFont embed_dejavu(bool small_text = false) {
    auto file = read_file(DEJAVU_SANS_PATH);
    swfbuild::FontTagSpec spec;
    spec.name = "DejaVu Sans";
    spec.chars = embedded_chars();
    spec.version = 3;
    spec.small_text = small_text;
    auto made = swfbuild::define_font_from_file(1, *file, 0, spec);
    auto body = std::make_shared<const std::vector<std::uint8_t>>(made.body);
    auto read = pennon_common::preparse::CompactFont::read(*body, 10, 3);
    pennon_common::tag_utils::SwfSlice movie{body, 10, 0, body->size()};
    return {body, Font::from_swf_tag_compact(read->font, movie, pennon_common::tag_utils::Encoding::Utf8,
                                             FontType::Embedded)};
}

inline Font device_font(const char* path, const char* name) {
    return *Font::from_font_file(pennon_font::FontDescriptor::from_parts(name, false, false), read_file(path), 0,
                                 FontType::Device);
}

// A library with the embedded DejaVu Sans and a host with DejaVu Sans and
// Liberation Sans (as "Liberation Sans" and as "Arial"); the Sans default is
// DejaVu Sans unless taken away.
class TestContext : public LayoutContext {
public:
    TestContext()
        : embedded_(embed_dejavu()),
          dejavu_(device_font(DEJAVU_SANS_PATH, "DejaVu Sans")),
          liberation_(device_font(LIBERATION_SANS_PATH, "Liberation Sans")) {}

    const Font* get_embedded_font_by_name(const std::string& name, FontType, bool, bool) override {
        ++embedded_asks;
        return with_embedded && name == "DejaVu Sans" ? &embedded_.font : nullptr;
    }
    std::vector<const Font*> default_font(pennon_core::DefaultFont kind, bool, bool) override {
        default_asks.push_back(kind);
        if (!with_defaults) return {};
        return {&dejavu_};
    }
    std::vector<const Font*> get_or_sort_device_fonts(const std::string& name, bool, bool) override {
        device_asks.push_back(name);
        if (name == "DejaVu Sans") return {&dejavu_};
        if (name == "Liberation Sans" || name == "Arial") return {&liberation_};
        return {};
    }

    const Font& embedded() const { return embedded_.font; }
    const Font& dejavu() const { return dejavu_; }
    const Font& liberation() const { return liberation_; }

    bool with_embedded = true;
    bool with_defaults = true;
    int embedded_asks = 0;
    std::vector<pennon_core::DefaultFont> default_asks;
    std::vector<std::string> device_asks;

private:
    EmbeddedFont embedded_;
    Font dejavu_;
    Font liberation_;
};

// Answers as `to` does, for as long as `to` lives: what a context's keep()
// hands to fields that lay out when first read.
class ForwardingContext : public LayoutContext {
public:
    explicit ForwardingContext(LayoutContext& to) : to_(to) {}
    const Font* get_embedded_font_by_name(const std::string& name, FontType type, bool bold, bool italic) override {
        return to_.get_embedded_font_by_name(name, type, bold, italic);
    }
    std::vector<const Font*> default_font(pennon_core::DefaultFont kind, bool bold, bool italic) override {
        return to_.default_font(kind, bold, italic);
    }
    std::vector<const Font*> get_or_sort_device_fonts(const std::string& name, bool bold, bool italic) override {
        return to_.get_or_sort_device_fonts(name, bold, italic);
    }
    std::optional<std::uint64_t> fonts_revision() override { return to_.fonts_revision(); }

private:
    LayoutContext& to_;
};

}  // namespace pennon_text::testing
