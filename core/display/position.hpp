#pragma once
// An object's x and y stored as set_x and set_y store them, inline, and
// whether its scale and rotation are read as they are kept: what a script
// loop over many clips does to each.
#include "core/display/display_object.hpp"
#include "core/display/ops.hpp"

namespace pennon_display {

// The parent's bitmap cache, and its parents', are stale (the walk stops at
// the first one already marked, which is the common case).
inline void invalidate_parent_of(const DisplayObjectBase& b) {
    if (b.parent && !b.parent->base().has(flag::CACHE_INVALIDATED)) invalidate_cached_bitmap(*b.parent);
}

// The record keeps its scale and rotation decomposition: scale_x, scale_y
// and rotation read its fields as they are.
inline bool decomposition_kept(const DisplayObjectBase& b) { return b.has(flag::SCALE_ROTATION_CACHED); }

// Stores x or y, leaving to the caller the parent whose bitmap cache the
// change makes stale (null when none is): a caller on a hot path marks it
// out of line.
inline const DisplayObject* position_stored(const DisplayObject& o, swf::Twips v, bool is_x) {
    auto& b = o.base_mut();
    b.flags |= flag::TRANSFORMED_BY_SCRIPT;
    swf::Twips& at = is_x ? b.matrix.tx : b.matrix.ty;
    if (at == v) return nullptr;
    at = v;
    return b.parent && !b.parent->base().has(flag::CACHE_INVALIDATED) ? &*b.parent : nullptr;
}

inline void store_position(const DisplayObject& o, swf::Twips v, bool is_x) {
    if (const DisplayObject* stale = position_stored(o, v, is_x)) invalidate_cached_bitmap(*stale);
}

}  // namespace pennon_display
