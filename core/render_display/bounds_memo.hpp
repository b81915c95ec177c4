#pragma once
// The subtree bounds one render has walked, by object and by the matrix and
// filter scale they were walked under: nested blend groups, caches and opaque
// backgrounds ask again for subtrees an enclosing walk already covered.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>

#include "core/display/display_object.hpp"
#include "render/matrix.hpp"

namespace pennon_render_display {

using Rect = swf::Rectangle<swf::Twips>;

// Whether a walk's corners and translations stay whole twips, and the range of
// its translations (empty: tx_min > tx_max).
struct ShiftFacts {
    bool exact = true;
    std::int32_t tx_min = INT32_MAX, tx_max = INT32_MIN, ty_min = INT32_MAX, ty_max = INT32_MIN;
    void merge(const ShiftFacts& o);
};

struct WalkedBounds {
    // Without the object's own filters.
    Rect bounds;
    // The subtree's facts, the translation it was walked under left out.
    ShiftFacts inner;
    // Objects in the subtree, the object itself included.
    std::uint32_t objects = 1;
};

// Kept only for one render: the tree does not change while it is drawn. A
// subtree asked for under its kept matrix moved by whole twips is answered
// moved when its walk was exact: caches draw their content at their own
// origin, nested caches in spaces shifted from the screen's.
class BoundsMemo {
public:
    // The walk of `o` under `m` (exactly as it would be walked), or none.
    std::optional<WalkedBounds> find(const pennon_display::DisplayObject& o, const pennon_render::Matrix& m, float sx,
                                     float sy) const;
    void keep(const pennon_display::DisplayObject& o, const pennon_render::Matrix& m, float sx, float sy,
              const WalkedBounds& w);
    // Something drawn changed bounds mid-render.
    void clear() { kept_.clear(); }
    std::size_t size() const { return kept_.size(); }

private:
    struct Key {
        const void* object;
        std::uint32_t a, b, c, d;
        std::uint32_t sx, sy;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const noexcept;
    };
    struct Kept {
        std::int32_t tx, ty;
        WalkedBounds walked;
    };
    static Key key_of(const pennon_display::DisplayObject& o, const pennon_render::Matrix& m, float sx, float sy);
    std::unordered_map<Key, Kept, KeyHash> kept_;
};

}  // namespace pennon_render_display
