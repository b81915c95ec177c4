// flash.display.Bitmap: its allocator (an empty bitmap, or the library
// bitmap its class is bound to), the BitmapData it shows, its pixel snapping
// and smoothing. The BitmapData object shown is kept in the class's
// `_bitmapData` variable: the pixel store itself knows no script object.
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/flash/display/allocation.hpp"
#include "core/avm2/flash/display/bitmap_data.hpp"
#include "core/avm2/flash/display/glue.hpp"
#include "core/avm2/flash/display/logic/interactive_rules.hpp"
#include "core/avm2/flash/display/picture_access.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/run/machine.hpp"
#include "core/avm2/translation_unit.hpp"
#include "core/display/bitmap_object.hpp"
#include "core/display/kinds.hpp"
#include "core/display/movie_bitmap_source.hpp"
#include "core/display/ops.hpp"
#include "core/library/library.hpp"
#include "core/library/movie_library.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"

namespace pennon_avm2_flash {
namespace {

namespace pb = pennon_bitmap;
using pennon_display::BitmapRecord;
using pennon_display::Kind;
using pennon_render::PixelSnapping;

std::optional<DisplayObject> bitmap_receiver(Value self) {
    auto d = receiver(self);
    if (!d || d->kind() != Kind::Bitmap) return std::nullopt;
    return d;
}

// `_bitmapData`: the first variable Bitmap declares, after its superclass's slots.
std::optional<std::size_t> bitmap_object_slot(Context& cx) {
    auto cls = avm2::load_class(cx, cx.machine->builtin_unit, avm2::builtin::class_index::flash_display_Bitmap);
    if (!cls || !*cls) return std::nullopt;
    const avm2::Class super = (*cls)->super_class;
    return super && super->vtable ? super->vtable->slot_count() : 0;
}

void keep_bitmap_object(Context& cx, avm2::Object self, Value bitmap_data) {
    const auto slot = bitmap_object_slot(cx);
    if (slot && *slot < self.ptr->slots.size()) self.ptr.write(cx.mc()).slots[*slot] = bitmap_data;
}

pb::BitmapData empty_bitmap_data() { return pb::BitmapData::new_with_pixels(0, 0, true, pb::Pixels{}); }

// The library bitmap of the first class on the way up to Bitmap that is
// bound to one (symbols of other kinds are passed over); none for Bitmap.
Result<std::optional<pb::BitmapData>> linked_bitmap_data(Context& cx, avm2::ClassObject cls) {
    auto& ctx = update_context(cx);
    auto base =
        PENNON_TRY(avm2::load_class(cx, cx.machine->builtin_unit, avm2::builtin::class_index::flash_display_Bitmap));
    pennon_library::Library library(ctx);
    for (avm2::Class c = cls->i_class; c && c != base; c = c->super_class) {
        const auto symbol = library.class_symbol(c.erase());
        if (!symbol) continue;
        const auto movie_library = library.library_for_movie(symbol->movie);
        if (!movie_library) continue;
        const auto* character = (*movie_library)->character_by_id(symbol->id);
        const auto* bitmap =
            character ? std::get_if<pennon_gc::Gc<pennon_display::BitmapCharacter>>(character) : nullptr;
        if (!bitmap) continue;
        auto bd = pennon_display::bitmap_data_from_library((*bitmap)->compressed, true);
        if (bd->disposed()) return avm2::fail(invalid_bitmap_data());
        return std::optional<pb::BitmapData>(std::move(bd));
    }
    return std::optional<pb::BitmapData>{};
}

avm2::Result<avm2::Object> bitmap_allocator(Context& cx, avm2::ClassObject cls) {
    PlayerMachine& pm = player_machine(cx);
    if (pm.pending_display_object) return display_object_allocator(cx, cls);
    auto linked = PENNON_TRY(linked_bitmap_data(cx, cls));
    auto& ctx = pm.update_context();
    const bool has_symbol = linked.has_value();
    pb::BitmapData data = has_symbol ? std::move(*linked) : empty_bitmap_data();
    const Value data_object = has_symbol ? bitmap_data_object(cx, data) : Value::null();
    const DisplayObject d =
        pennon_display::new_bitmap_with_bitmap_data(ctx.mc, 0, std::move(data), false, ctx.root.root_movie);
    const avm2::Object o = initialize_for_allocator(ctx, cx, d, cls);
    if (has_symbol) keep_bitmap_object(cx, o, data_object);
    return o;
}

Result<std::uint8_t> parse_pixel_snapping(Context& cx, const ParametersExt& p, std::size_t i) {
    const auto code = api::pixel_snapping_from_name(p.get_string(cx, i).as_wstr());
    if (!code) return avm2::fail(bitmap_error(avm2::ErrorClass::ArgumentError, 2008, {"pixelSnapping"}));
    return *code;
}

// Stores the smoothing flag or the snapping; the caches above only when it changed.
template <class F>
void change_bitmap(Context& cx, const DisplayObject& d, F&& change) {
    if (change(d.as<BitmapRecord>().write(cx.mc()))) pennon_display::invalidate_cached_bitmap(d);
}

// Shows the BitmapData of `value` (a BitmapData object) or, for null, a new
// empty one without a script object.
void show_bitmap_data(Context& cx, const DisplayObject& d, avm2::Object self, Value value) {
    auto store = bitmap_data_of(value);
    pennon_display::set_bitmap_data(cx.mc(), d, store ? *store : empty_bitmap_data());
    keep_bitmap_object(cx, self, store ? value : Value::null());
}

Result<Value> bitmap_init(Context& cx, Value self, Args args) {
    auto d = bitmap_receiver(self);
    if (!d) return Value::undefined();
    const ParametersExt p(args);
    auto snapping = PENNON_TRY(parse_pixel_snapping(cx, p, 1));
    const Value given = p.get_value(0);
    // Without one the bitmap keeps what its allocator gave it.
    if (bitmap_data_of(given)) show_bitmap_data(cx, *d, self.as_object(), given);
    const bool smoothing = p.get_bool(2);
    change_bitmap(cx, *d, [&](BitmapRecord& r) {
        const bool changed = r.smoothing != smoothing || static_cast<std::uint8_t>(r.pixel_snapping) != snapping;
        r.smoothing = smoothing;
        r.pixel_snapping = static_cast<PixelSnapping>(snapping);
        return changed;
    });
    return Value::undefined();
}

Result<Value> get_bitmap_data(Context& cx, Value self, Args) {
    auto d = bitmap_receiver(self);
    if (!d) return Value::undefined();
    PENNON_TRY_VOID(check_picture_access(cx, *d, "Bitmap.bitmapData"));
    const auto slot = bitmap_object_slot(cx);
    const avm2::Object o = self.as_object();
    if (!slot || *slot >= o.ptr->slots.size()) return Value::null();
    const Value kept = o.ptr->slots[*slot];
    const pb::BitmapData& shown = pennon_display::bitmap_data_of(*d);
    // The kept object only while it is the one shown.
    if (const auto store = bitmap_data_of(kept)) return *store == shown ? kept : Value::null();
    // A bitmap the player made, such as a loaded image, shows pixels that no
    // script object holds yet: one is made on the first read and kept.
    if (shown->width() == 0 && shown->height() == 0) return Value::null();
    const Value made = bitmap_data_object(cx, shown);
    keep_bitmap_object(cx, o, made);
    return made;
}

Result<Value> set_bitmap_data(Context& cx, Value self, Args args) {
    if (auto d = bitmap_receiver(self)) show_bitmap_data(cx, *d, self.as_object(), ParametersExt(args).get_value(0));
    return Value::undefined();
}

Result<Value> get_pixel_snapping(Context& cx, Value self, Args) {
    auto d = bitmap_receiver(self);
    if (!d) return Value::undefined();
    const auto code = static_cast<std::uint8_t>(d->as<BitmapRecord>()->pixel_snapping);
    return string_value(cx, api::pixel_snapping_name(code));
}

Result<Value> set_pixel_snapping(Context& cx, Value self, Args args) {
    auto d = bitmap_receiver(self);
    if (!d) return Value::undefined();
    auto snapping = PENNON_TRY(parse_pixel_snapping(cx, ParametersExt(args), 0));
    change_bitmap(cx, *d, [&](BitmapRecord& r) {
        const bool changed = static_cast<std::uint8_t>(r.pixel_snapping) != snapping;
        r.pixel_snapping = static_cast<PixelSnapping>(snapping);
        return changed;
    });
    return Value::undefined();
}

Result<Value> get_smoothing(Context&, Value self, Args) {
    auto d = bitmap_receiver(self);
    return d ? Value::boolean(d->as<BitmapRecord>()->smoothing) : Value::undefined();
}

Result<Value> set_smoothing(Context& cx, Value self, Args args) {
    auto d = bitmap_receiver(self);
    if (!d) return Value::undefined();
    const bool smoothing = ParametersExt(args).get_bool(0);
    change_bitmap(cx, *d, [&](BitmapRecord& r) {
        const bool changed = r.smoothing != smoothing;
        r.smoothing = smoothing;
        return changed;
    });
    return Value::undefined();
}

}  // namespace

}  // namespace pennon_avm2_flash

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash;
const InstanceAllocator flash_display_Bitmap::allocator = &pennon_avm2_flash::bitmap_allocator;
const NativeMethod flash_display_Bitmap::init = &bitmap_init;
const NativeMethod flash_display_Bitmap::get_bitmapData = &get_bitmap_data;
const NativeMethod flash_display_Bitmap::set_bitmapData = &set_bitmap_data;
const NativeMethod flash_display_Bitmap::get_pixelSnapping = &get_pixel_snapping;
const NativeMethod flash_display_Bitmap::set_pixelSnapping = &set_pixel_snapping;
const NativeMethod flash_display_Bitmap::get_smoothing = &pennon_avm2_flash::get_smoothing;
const NativeMethod flash_display_Bitmap::set_smoothing = &pennon_avm2_flash::set_smoothing;
}  // namespace pennon_core::avm2::natives
