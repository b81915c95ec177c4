// A glyph atlas's pages as images. A page is copied into a texture the first
// time its section opens and kept so; "Refresh" copies the open pages again.
#include <memory>
#include <vector>

#include <fmt/format.h>
#include <imgui.h>

#include "core/debug/identity_text.hpp"
#include "core/debug_ui/font_window_parts.hpp"
#include "core/debug_ui/gui_image.hpp"
#include "core/debug_ui/gui_text.hpp"
#include "render/bitmap_atlas.hpp"

namespace pennon_debug_ui {

namespace {

// Converts the page to RGBA in a local bitmap and moves the pixels into the texture record, so
// they are not copied a second time.
pennon_core::AtlasPageTexture atlas_page_texture(const pennon_render::BitmapAtlas& page, std::string_view atlas_name,
                                                 std::size_t index, const pennon_font::Font& font) {
    pennon_render::Bitmap rgba = page.page();
    rgba.to_rgba();
    pennon_core::AtlasPageTexture made;
    // The font's identity is part of the name because two fonts can have an atlas and page of the
    // same name and index.
    made.name = fmt::format("font-atlas-{}-page-{}-{}", atlas_name, index, pennon_core::identity_text(&font));
    made.width = rgba.width;
    made.height = rgba.height;
    made.rgba = std::move(rgba.data);
    // Every copy gets a new version, which lets the image code tell a refreshed page from the
    // earlier one of the same name.
    made.version = new_image_version();
    return made;
}

}  // namespace

void show_glyph_atlas(pennon_core::FontWindow& window, const pennon_font::Font& font,
                      const pennon_font::FontAtlas& atlas, std::string_view name) {
    label(fmt::format("Atlas: {}", static_cast<const void*>(&atlas)));
    // Copying the list of shared pointers keeps each page alive until the loop ends, whatever
    // happens to the atlas's own list.
    const std::vector<std::shared_ptr<pennon_render::BitmapAtlas>> pages = atlas.pages;
    const bool refresh = ImGui::Button("Refresh");
    if (pages.empty()) {
        dimmed_label("(no pages allocated yet)");
        return;
    }
    const std::string atlas_name(name);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const auto key = std::make_pair(atlas_name, i);
        // Only the stored copy is dropped. An open page is copied again further down in this same
        // frame, a closed one when it is next opened.
        if (refresh) window.atlas_textures.erase(key);
        ImGui::PushID("atlas_page");
        ImGui::PushID(static_cast<int>(i));
        // The part after "###" alone forms the header's id, so the pushed index is what keeps the
        // pages apart.
        const bool open = ImGui::CollapsingHeader(fmt::format("Page {}###page", i).c_str());
        // Both ids are popped before the check for a closed page, so that the continue cannot
        // leave the id stack unbalanced.
        ImGui::PopID();
        ImGui::PopID();
        if (!open) continue;
        auto it = window.atlas_textures.find(key);
        if (it == window.atlas_textures.end())
            it = window.atlas_textures.emplace(key, atlas_page_texture(*pages[i], name, i, font)).first;
        const auto& texture = it->second;
        label(fmt::format("{}x{}", texture.width, texture.height));
        // One texture pixel per point.
        show_gui_image(texture.name, GuiImage{texture.width, texture.height, texture.rgba}, texture.version,
                       ImVec2(static_cast<float>(texture.width), static_cast<float>(texture.height)));
    }
}

}  // namespace pennon_debug_ui
