#pragma once
// The textures a frame drew into or reused, by the handle's never-reused id:
// a texture freed and another made at the same address is not taken for the
// one drawn.
#include <cstdint>
#include <unordered_set>

#include "render/bitmap_handle.hpp"

namespace pennon_render_display {

class DrawnTextures {
public:
    void insert(const pennon_render::BitmapHandle& texture) {
        if (texture) ids_.insert(texture->id());
    }
    bool contains(const pennon_render::BitmapHandle& texture) const { return texture && ids_.contains(texture->id()); }
    void clear() { ids_.clear(); }
    void merge(const DrawnTextures& other) { ids_.insert(other.ids_.begin(), other.ids_.end()); }
    std::size_t size() const { return ids_.size(); }

private:
    std::unordered_set<std::uint64_t> ids_;
};

}  // namespace pennon_render_display
