#pragma once
// Objects whose cached drawings are provably identical share one texture:
// keys made from what a cache shows, the map of slots filed under them, and
// the test that an object drawn through a cache looks as it does drawn directly.
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/display/bitmap_cache.hpp"
#include "core/render_display/drawn_textures.hpp"
#include "render/command_list.hpp"
#include "render/filters.hpp"

namespace pennon_render {
class CachePolicy;
}
namespace pennon_display {
class DisplayObject;

// A slot's key, with its commands held weakly.
struct HeldKey {
    pennon_render::WeakCommandList commands;
    std::vector<pennon_render::Filter> filters;
    std::vector<std::uint64_t> drawn;
    std::optional<std::uint32_t> volatile_frame;
    float matrix[4] = {0, 0, 0, 0};
    std::uint32_t width = 0, height = 0, alloc_width = 0, alloc_height = 0;
    std::uint64_t signature = 0;
    swf::Color background{0, 0, 0, 0};
    std::uint32_t generation = 0;
};
}  // namespace pennon_display

namespace pennon_render_display {

class SharedCaches;

// The key of one request.
struct CacheKey {
    std::uint64_t hash = 0;
    const pennon_render::CommandList* commands = nullptr;
    std::vector<pennon_render::Filter> filters;
    std::vector<std::uint64_t> drawn;
    std::optional<std::uint32_t> volatile_frame;
    float matrix[4] = {0, 0, 0, 0};
    std::uint32_t width = 0, height = 0, alloc_width = 0, alloc_height = 0;
    std::uint64_t signature = 0;
    swf::Color background{0, 0, 0, 0};
    std::uint32_t generation = 0;

    // None when the renderer reports no signature or a filter can't be keyed.
    static std::optional<CacheKey> make(const pennon_render::CommandList& commands,
                                        const std::vector<pennon_render::Filter>& filters, const float (&matrix)[4],
                                        std::uint32_t width, std::uint32_t height, std::uint32_t alloc_width,
                                        std::uint32_t alloc_height, swf::Color background,
                                        const pennon_render::CachePolicy& renderer, const SharedCaches& shared);
    std::shared_ptr<const pennon_display::HeldKey> held() const;
};

bool matches(const pennon_display::HeldKey& held, const CacheKey& key);

class SharedCaches {
public:
    struct Found {
        enum class Kind : std::uint8_t { Nothing, Found, MatchingNotCurrent };
        Kind kind = Kind::Nothing;
        pennon_display::CacheSlotRef slot;
    };
    // A live slot filed under an equal key, dropping dead and stale handles on the way.
    Found find(const CacheKey& key);
    // Files a slot whose texture was drawn for `key`.
    void insert(const pennon_display::CacheSlotRef& slot, const CacheKey& key);
    void sweep();
    // Every rendered frame, before drawing.
    void frame_start(std::uint32_t frame, bool renderer_shares);
    // The renderer dropped a frame: no key from before matches a new one.
    void dropped_frame();

    // After the frame was submitted: each shared texture adopted this frame is
    // compared with the object's own drawing of it; a difference is logged.
    void compare_verify_pairs(pennon_render::CachePolicy& renderer);

    // A shared texture and the texture the adopting object drew on its own.
    struct VerifyPair {
        pennon_render::BitmapHandle shared, own;
        std::uint32_t width = 0, height = 0;
    };

    bool share = true;
    bool verify = false;
    std::vector<VerifyPair> verify_pairs;
    std::uint64_t compared = 0, differing = 0;
    std::uint32_t frame = 0;
    std::uint32_t adoptions = 0;
    std::uint32_t generation = 0;
    DrawnTextures drawn_textures;
    std::uint64_t weak_count() const { return weak_count_; }
    std::size_t buckets() const { return map_.size(); }

private:
    std::unordered_map<std::uint64_t, std::vector<std::weak_ptr<pennon_display::CacheSlot>>> map_;
    std::uint64_t weak_count_ = 0, live_count_ = 0;
};

// The object drawn through a cache under `color` looks exactly as drawn directly.
bool draws_same_uncached(const pennon_display::DisplayObject& o, const swf::ColorTransform& color);
// Every blend mode in the subtree is normal (an explicit walk).
bool blends_normally(const pennon_display::DisplayObject& o);

}  // namespace pennon_render_display
