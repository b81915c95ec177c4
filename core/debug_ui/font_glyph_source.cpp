// "Glyph Source": where the font's glyphs come from, with the counts of
// embedded tables, or the face of a font file and its "Save Font" button.
#include <fmt/format.h>
#include <imgui.h>

#include "core/debug_ui/font_file_name.hpp"
#include "core/debug_ui/font_window_parts.hpp"
#include "core/debug_ui/gui_text.hpp"

namespace pennon_debug_ui {

namespace {

using pennon_font::GlyphSource;

// The fallback after the switch is reached only by a value outside the three enumerators, and
// gives a heading with nothing after the colon.
const char* glyph_source_label(GlyphSource source) {
    switch (source) {
        case GlyphSource::Memory: return "Memory (embedded shapes)";
        case GlyphSource::FontFace: return "Font Face (TTF)";
        case GlyphSource::Empty: return "None";
    }
    return "";
}

}  // namespace

// Runs for fonts whose source is GlyphSource::Memory. EndTable sits inside the if because ImGui
// wants it only after a BeginTable that returned true.
void show_glyph_source_memory(pennon_core::FontWindow& window, const pennon_font::Font& font,
                              const pennon_font::FontAtlas& atlas) {
    if (ImGui::BeginTable("##glyph_source_memory", 2, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit)) {
        font_grid_row("Glyph Count", fmt::format("{}", font.glyphs().size()));
        font_grid_row("Kerning Pairs", fmt::format("{}", font.kerning_pair_count()));
        ImGui::EndTable();
    }
    // Fitted rasters of embedded glyphs go to the library's atlas.
    static constexpr std::string_view kAtlasName = "RGBA";
    // ImGui takes the header's identity from what follows "###", so the wording before it can
    // change without losing the open state.
    if (ImGui::CollapsingHeader("Glyph Atlas (RGBA)###atlas-RGBA")) show_glyph_atlas(window, font, atlas, kAtlasName);
}

// Runs only for GlyphSource::FontFace: the face is dereferenced without a test, so a font that has
// none must not be passed here.
void show_glyph_source_font_face(const pennon_font::Font& font, std::vector<pennon_core::Message>& messages) {
    const auto& face = font.face();
    if (ImGui::BeginTable("##glyph_source_face", 2, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit)) {
        font_grid_row("Face Index", fmt::format("{}", face->font_index()));
        ImGui::EndTable();
    }
    if (ImGui::Button("Save Font")) {
        const auto& bytes = *face->data();
        // The click only queues a request in the caller's list; nothing is written to disk here.
        // The same bytes serve for the suggested name and for the content.
        messages.push_back(pennon_core::debug_message::SaveToFile{pennon_core::ItemToSave{
            suggested_font_file_name(font.descriptor.name, bytes), {bytes.begin(), bytes.end()}}});
    }
}

void show_glyph_source(pennon_core::FontWindow& window, const pennon_font::Font& font,
                       const pennon_font::FontAtlas& atlas, std::vector<pennon_core::Message>& messages) {
    // The visible part varies with the source, but the identity after "###" is fixed, so "Glyph
    // Source: None" and "Glyph Source: Font Face (TTF)" share one open or closed state.
    const std::string title = fmt::format("Glyph Source: {}###glyph_source", glyph_source_label(font.glyph_source()));
    if (!ImGui::CollapsingHeader(title.c_str())) return;
    // Only the Memory case needs the atlas and the window state, and only the FontFace case can
    // add a message.
    switch (font.glyph_source()) {
        case GlyphSource::Memory: show_glyph_source_memory(window, font, atlas); break;
        case GlyphSource::FontFace: show_glyph_source_font_face(font, messages); break;
        case GlyphSource::Empty: dimmed_label("This font has no glyphs."); break;
    }
}

}  // namespace pennon_debug_ui
