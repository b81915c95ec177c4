#pragma once
// GuiTextures with no GPU: each texture is a copy of its image, kept by id,
// for headless runs and for tests that read back what a window handed over.
#include <unordered_map>
#include <vector>

#include "core/debug_ui/texture_table.hpp"

namespace pennon_debug_ui {

struct PlainTexture {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
    // How many times the texture was filled: 1 when made, more when replaced.
    unsigned fills = 0;
};

class PlainGuiTextures final : public TextureTable {
public:
    // The texture of an id the windows drew with, if it is still held.
    const PlainTexture* find(ImTextureID id) const;
    // The texture held under a name.
    const PlainTexture* find(std::string_view name) const;

private:
    std::uint64_t create_texture(const GuiImage& image) override;
    bool refill_texture(std::uint64_t id, const GuiImage& image) override;
    void release_texture(std::uint64_t id) override;

    std::unordered_map<std::uint64_t, PlainTexture> textures_;
    std::uint64_t next_id_ = 1;
};

}  // namespace pennon_debug_ui
