#include "core/debug_ui/plain_gui_textures.hpp"

namespace pennon_debug_ui {

namespace {
void plain_texture_fill(PlainTexture& texture, const GuiImage& image) {
    texture.width = image.width;
    texture.height = image.height;
    const auto bytes = image.pixels.first(std::size_t{image.width} * image.height * 4);
    texture.pixels.assign(bytes.begin(), bytes.end());
    ++texture.fills;
}
}  // namespace

const PlainTexture* PlainGuiTextures::find(ImTextureID id) const {
    const auto found = textures_.find(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(id)));
    return found == textures_.end() ? nullptr : &found->second;
}

const PlainTexture* PlainGuiTextures::find(std::string_view name) const {
    const auto id = texture_of(name);
    if (!id) return nullptr;
    const auto found = textures_.find(*id);
    return found == textures_.end() ? nullptr : &found->second;
}

std::uint64_t PlainGuiTextures::create_texture(const GuiImage& image) {
    const std::uint64_t id = next_id_++;
    plain_texture_fill(textures_[id], image);
    return id;
}

bool PlainGuiTextures::refill_texture(std::uint64_t id, const GuiImage& image) {
    const auto found = textures_.find(id);
    if (found == textures_.end()) return false;
    plain_texture_fill(found->second, image);
    return true;
}

void PlainGuiTextures::release_texture(std::uint64_t id) { textures_.erase(id); }

}  // namespace pennon_debug_ui
