/*
 * Keeps renderer textures by name from frame to frame, so an image is uploaded again only when its
 * version changes. texture() returns the stored id or refills or creates the texture through the
 * renderer's hooks, and marks the slot used. end_frame() releases the slots left unmarked and
 * clears the other marks, so it belongs after the frame's texture() calls.
 */
#include "core/debug_ui/texture_table.hpp"

namespace pennon_debug_ui {

namespace {
ImTextureID texture_table_id(std::uint64_t id) {
    return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(id));
}
}  // namespace

ImTextureID TextureTable::texture(std::string_view name, const GuiImage& image, std::uint64_t version) {
    auto found = slots_.find(name);
    // The pixels are not compared: changed content needs a new version to show.
    if (found != slots_.end() && found->second.version == version) {
        found->second.used = true;
        return texture_table_id(found->second.id);
    }
    // Four bytes a pixel, multiplied as size_t: a 2 by 3 image needs 24 bytes.
    const bool whole =
        image.width > 0 && image.height > 0 && image.pixels.size() >= std::size_t{image.width} * image.height * 4;
    if (!whole) {
        if (found != slots_.end()) {
            release_texture(found->second.id);
            slots_.erase(found);
        }
        return nullptr;
    }
    if (found != slots_.end()) {
        if (!refill_texture(found->second.id, image)) {
            release_texture(found->second.id);
            slots_.erase(found);
            return nullptr;
        }
        found->second.version = version;
        found->second.used = true;
        return texture_table_id(found->second.id);
    }
    const std::uint64_t id = create_texture(image);
    // Nothing is stored on failure, so the next request tries again.
    if (id == 0) return nullptr;
    slots_.emplace(std::string(name), Slot{id, version, true});
    return texture_table_id(id);
}

void TextureTable::end_frame() {
    for (auto it = slots_.begin(); it != slots_.end();) {
        if (it->second.used) {
            it->second.used = false;
            ++it;
        } else {
            release_texture(it->second.id);
            it = slots_.erase(it);
        }
    }
}

std::optional<std::uint64_t> TextureTable::texture_of(std::string_view name) const {
    const auto found = slots_.find(name);
    if (found == slots_.end()) return std::nullopt;
    return found->second.id;
}

}  // namespace pennon_debug_ui
