#pragma once
// Planning the bitmap-cache entries of a frame: in which order they are drawn
// (no cache before one whose bitmap it draws), and how: not at all, in damaged
// rectangles, as plain copies, whole, whole on a band thread beside others, or
// cut into bands over every band thread.
#include "render/backend.hpp"
#include "render/damage/drawn_frame.hpp"
#include "render/software/backend/bands.hpp"
#include "render/software/backend/engine.hpp"
#include "render/software/backend/software_backend.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace pennon_render_software {

// What a cache bitmap remembers of its last planned drawing.
struct DrawnRecord {
    pennon_render::damage::DrawnFrame frame;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    swf::Color clear;
    std::vector<std::shared_ptr<const pennon_render::Filter>> filters;
    Chains chains;
};

namespace engine {

// The drawing order of cache entries: positions in drawing order with their
// levels; `kept` false when a cache drew one planned after it (the given order
// stays and damage planning is off for the call).
struct DrawingOrder {
    std::vector<std::size_t> order;
    std::vector<std::uint32_t> levels;  // by position in `order`
    bool kept = true;
};
DrawingOrder in_drawing_order(const std::vector<pennon_render::BitmapCacheEntry>& entries);

// True the first time in the process that this reason (or none) is passed.
bool spread_first_seen(std::optional<std::string_view> reason);

}  // namespace engine

// Whether a cache of this size may be drawn whole on a thread of its own.
bool may_spread(std::size_t threads, std::uint32_t width, std::uint32_t height);

// An entry drawn completely: Whole, or Parts cut over the threads (the entry's
// list is then emptied).
engine::EntryPlan whole_entry(std::size_t threads, pennon_render::BitmapCacheEntry& entry,
                              const pennon_render::damage::DrawnFrame* frame,
                              std::optional<std::optional<std::vector<std::uint8_t>>>& links);

// The entry is nothing but whole-pixel copies of other bitmaps.
bool is_plain_copies(const pennon_render::BitmapCacheEntry& entry);

// The last spread choice of a bitmap, as a preference.
enum class Prefer : std::uint8_t { None = 0, Spread = 1, Whole = 2 };

// One level's candidates, largest cost first: true for those spread into
// parts, false for those drawn whole on their own thread.
std::vector<bool> spread_choice(std::span<const std::uint64_t> costs, std::span<const Prefer> prefer,
                                std::size_t threads);

}  // namespace pennon_render_software
