/*
 * Creates Bitmap display objects, swaps the pixels they show and finishes their script-side
 * construction. Each record shares a viewer link with its BitmapData: the data calls the link when
 * pixels change, and the link drops the cached rendering of the object it points back to. Creation
 * and swapping both keep that registration in step with the data held by the record, along with
 * the pixel size copied from it.
 */
#include "core/display/bitmap_object.hpp"

#include "base/log.hpp"
#include "core/player/update_context.hpp"
#include "core/seams/script_seams.hpp"

namespace pennon_display {

const char* bitmap_class_name(BitmapClassKind k) noexcept {
    switch (k) {
        case BitmapClassKind::NoSubclass: return "NoSubclass";
        case BitmapClassKind::Bitmap: return "Bitmap";
        case BitmapClassKind::BitmapData: return "BitmapData";
    }
    return "NoSubclass";
}

// The qualified name is needed: unqualified, it would find this member again.
void BitmapViewerLink::invalidate_cached_bitmap() { pennon_display::invalidate_cached_bitmap(object); }

DisplayObject new_bitmap_with_bitmap_data(pennon_gc::Mutation& mc, std::uint16_t id, pennon_bitmap::BitmapData data,
                                          bool smoothing, SwfMovie movie) {
    auto record = mc.alloc<BitmapRecord>(movie, data);
    DisplayObject o(Kind::Bitmap, record.erase().downcast_unchecked<DisplayObjectBase>());
    auto& r = const_cast<BitmapRecord&>(*record);
    // The link can only be pointed at the object once the record behind it exists, and it is set
    // before the link is registered.
    r.viewer->object = o;
    r.width_px = data->width();
    r.height_px = data->height();
    r.id = id;
    r.smoothing = smoothing;
    data->add_viewer(r.viewer);
    return o;
}

void set_bitmap_data(pennon_gc::Mutation& mc, const DisplayObject& bitmap, pennon_bitmap::BitmapData data) {
    auto& r = bitmap.as<BitmapRecord>().write(mc);
    // Unregisters while the record still holds the old data. The size is read from `data` before
    // the move below, which may leave it empty.
    r.bitmap_data->remove_viewer(r.viewer.get());
    r.width_px = data->width();
    r.height_px = data->height();
    r.bitmap_data = std::move(data);
    r.bitmap_data->add_viewer(r.viewer);
    invalidate_cached_bitmap(bitmap);
}

const pennon_bitmap::BitmapData& bitmap_data_of(const DisplayObject& bitmap) {
    return bitmap.as<BitmapRecord>()->bitmap_data;
}

void bitmap_post_instantiation(UpdateContext& ctx, const DisplayObject& bitmap, Instantiator by) {
    if (!bitmap.base().is_action_script_3()) return;
    // The machine allocates a timeline bitmap's object with its class and runs
    // the class's initializer; a script's bitmap has its object already.
    if (by == Instantiator::Timeline && !avm2_object(bitmap) && ctx.avm2.set_up_globals(ctx)) {
        // A failed construction is only logged, and completion still runs without a script object.
        if (auto obj = ctx.avm2.construct_script_object(ctx, bitmap.erase())) set_avm2_object(ctx, bitmap, *obj);
        else PENNON_ERROR("pennon_core::display_object", "Error running AVM2 construction for bitmap");
    }
    on_construction_complete(ctx, bitmap);
}

}  // namespace pennon_display
