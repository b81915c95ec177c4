#pragma once
// Layer atlas pages: small layers of plain draws packed on shelves of a
// shared page, each page drawn in one pass before the draws that lay its
// slots back onto the target.
#include "render/gpu/frame/commands.hpp"
#include "render/webgpu/webgpu.hpp"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace pennon_render_gpu {

struct Shelf {
    std::uint32_t y = 0, height = 0, used = 0;
};

// One layer placed in a page: the draw chunks recorded for it and its slot.
struct AtlasLayer {
    std::vector<Chunk> chunks;
    PixelRect slot;
};

struct LayerAtlas {
    std::uint32_t size = 0;
    std::uint32_t next_row = 0;
    std::vector<Shelf> shelves;
    std::vector<AtlasLayer> layers;
    pennon_webgpu::Texture texture;
    pennon_webgpu::BindGroup binds;  // the page as a bitmap, sampled without filtering

    // A slot of w x h in this page: the first shelf of exactly that height with
    // room, else a new shelf below the others; none when neither fits.
    std::optional<PixelRect> place(std::uint32_t w, std::uint32_t h);
    std::uint32_t used_width() const;
};

// The side of a handler's next page: 512 for its first, else 2048 or the device's largest texture side.
std::uint32_t atlas_page_size(bool first_page, std::uint32_t max_texture_side);

// The part of a multisampled page that is drawn (in steps of an eighth of
// the page) when it is at most half the page; none: the page is drawn whole.
std::optional<std::pair<std::uint32_t, std::uint32_t>> atlas_part(std::uint32_t size, std::uint32_t used_width,
                                                                  std::uint32_t used_height);

}  // namespace pennon_render_gpu
