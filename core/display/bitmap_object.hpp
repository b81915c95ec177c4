#pragma once
// The Bitmap display object: shows a BitmapData, and is listed among the
// display objects of exactly the BitmapData it shows.
#include <cstdint>
#include <memory>
#include <optional>

#include "core/bitmap/bitmap_data.hpp"
#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"
#include "render/command_list.hpp"

namespace pennon_display {

// Which ActionScript 3 classes a timeline instance is built with.
enum class BitmapClassKind : std::uint8_t { NoSubclass, Bitmap, BitmapData };
const char* bitmap_class_name(BitmapClassKind k) noexcept;

// Tells the showing bitmap when the pixels change; owned by the record, so it
// never outlives it.
struct BitmapViewerLink final : pennon_bitmap::BitmapViewer {
    DisplayObject object;
    void invalidate_cached_bitmap() override;
};

struct BitmapRecord : LeafRecord {
    BitmapRecord(SwfMovie movie, pennon_bitmap::BitmapData data)
        : LeafRecord(Kind::Bitmap, movie), bitmap_data(std::move(data)) {}
    pennon_bitmap::BitmapData bitmap_data;
    std::shared_ptr<BitmapViewerLink> viewer = std::make_shared<BitmapViewerLink>();
    BitmapClassKind class_kind = BitmapClassKind::NoSubclass;
    // The symbol's own class (Bitmap or BitmapData subclass), null for the system classes.
    GcErased class_object;
    std::uint16_t id = 0;
    bool smoothing = false;
    pennon_render::PixelSnapping pixel_snapping = pennon_render::PixelSnapping::Auto;
    void trace(pennon_gc::Tracer& t) const {
        LeafRecord::trace(t);
        t.visit(class_object);
    }
};

// A new bitmap showing `data` (id 0 for bitmaps made by script).
DisplayObject new_bitmap_with_bitmap_data(pennon_gc::Mutation& mc, std::uint16_t id, pennon_bitmap::BitmapData data,
                                          bool smoothing, SwfMovie movie);
// Shows other pixels: the lists of both BitmapData follow, and the caches of
// the bitmap and its ancestors are invalidated.
void set_bitmap_data(pennon_gc::Mutation& mc, const DisplayObject& bitmap, pennon_bitmap::BitmapData data);
const pennon_bitmap::BitmapData& bitmap_data_of(const DisplayObject& bitmap);
// The kind's step of post_instantiation.
void bitmap_post_instantiation(UpdateContext& ctx, const DisplayObject& bitmap, Instantiator by);

}  // namespace pennon_display
