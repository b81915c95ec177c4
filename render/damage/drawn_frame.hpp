#pragma once
// The record of a drawn frame: one entry per command with the pixels it can
// change and a version of the pixel data it draws, nested like the command list.
// Two records are compared to find what to redraw.
#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "render/command_list.hpp"
#include "render/damage/damage_bounds.hpp"
#include "render/damage/rect.hpp"

namespace pennon_render::damage {

struct Entry;
using Entries = std::vector<Entry>;

namespace node {
// A drawing command without a nested list (mask markers only in a flat record).
struct Leaf {
    Command command;
};
struct Blend {
    RenderBlendMode mode;
    TwipsRect bounds;
    Entries children;
    bool without_layer = false;
};
struct AlphaMask {
    Entries maskee;
    Entries mask;
};
// PushMask, mask, ActivateMask, maskee, DeactivateMask, unmask, PopMask.
struct Masked {
    Entries mask;
    Entries maskee;
    Entries unmask;
    Rect mask_rect;
};
}  // namespace node

using Node = std::variant<node::Leaf, node::Blend, node::AlphaMask, node::Masked>;

struct Entry {
    Node node;
    Rect rect;
    std::uint64_t version = 0;
    std::uint64_t placed = 0;

    // Records exactly the same drawing.
    static bool same_as(const Entry& a, const Entry& b);
    // The commands from `position` draw what the entry records; `position` always
    // moves past the commands the entry stands for.
    static bool matches(const Entry& entry, std::span<const Command> commands, std::size_t& position);
};

// Every entry matches in order and the commands are used up.
bool draws_same(std::span<const Entry> entries, std::span<const Command> commands);

struct Redraw {
    enum class Kind : std::uint8_t { Unchanged, Rects, WholeLarge, WholeCheaper, WholeUnknown };
    Kind kind = Kind::WholeUnknown;
    std::vector<Rect> rects;  // of Rects: 1 to 8, within the target, not empty
    friend bool operator==(const Redraw&, const Redraw&) = default;
};

// The changed regions in the order found: clipped, never empty, not merged.
struct Damage {
    std::vector<Rect> rects;

    // The plan for a frame's damage; no damage (the comparison gave up) is a
    // whole redraw. At most `maximum` rectangles, and never more than 8.
    static Redraw redraw_in(std::optional<Damage> damage, std::uint32_t width, std::uint32_t height,
                            std::size_t maximum);
};

// Adds `r`, joining it with every rectangle it comes close to.
void add_merging(std::vector<Rect>& list, Rect r, std::int32_t distance);

// Cost of one index, one draw call, one rectangle (pass).
struct CostWeights {
    double index = 0.05;
    double draw = 50.0;
    double rect = 50.0;
};

struct DrawnFrame {
    Entries entries;
    std::vector<std::optional<Rect>> cull;  // per top-level command
    std::vector<Work> work;                 // per top-level command
    bool structured = true;
    bool shader_blend = false;
    std::size_t commands = 0;

    static DrawnFrame new_(std::span<const Command> commands, const DamageBounds& bounds, std::uint32_t width,
                           std::uint32_t height, bool opaque);
    // None: redraw everything.
    static std::optional<Damage> damage(const DrawnFrame& last, const DrawnFrame& next);
    void refresh_versions(const DamageBounds& bounds);
    Redraw priced(Redraw plan, std::uint32_t width, std::uint32_t height, const CostWeights& weights) const;
};

// Drops the top-level commands that touch none of `rects` (blends and alpha
// masks stay) and gives each kept command the set of rectangles it touches.
std::vector<std::uint8_t> cull(const DrawnFrame& frame, CommandList& commands, std::span<const Rect> rects);

// Mixes a layer placement into the running placement hash.
std::uint64_t placement_mix(std::uint64_t h, std::uint64_t tag, std::uint32_t a, std::uint32_t b);

}  // namespace pennon_render::damage
