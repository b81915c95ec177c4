// flash.display.LoaderInfo of the root movie, and DisplayObject.loaderInfo.
#include "core/avm2/flash/display/loader_info.hpp"

#include "base/log.hpp"
#include "core/avm2/class_object.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/flash/class_lookup.hpp"
#include "core/avm2/flash/display/glue.hpp"
#include "core/avm2/flash/display/logic/object_rules.hpp"
#include "core/avm2/flash/native_registry.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/flash/registrations.hpp"
#include "core/avm2/run/event_objects.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"
#include "core/frame/preload.hpp"
#include "core/player/update_context.hpp"

namespace pennon_avm2_flash {
namespace {

constexpr const char* kTarget = "pennon_avm2_flash";

const LoaderInfoData* data_of(Value self) {
    if (!self.is_object() || !is_loader_info(self.as_object().ptr.erase())) return nullptr;
    return &static_cast<const LoaderInfoData&>(*self.as_object().ptr);
}

Value unsigned_value(std::uint64_t v) {
    return v <= 0x7FFFFFFFu ? Value::integer(static_cast<int32_t>(v)) : Value::number(static_cast<double>(v));
}

pennon_core::RootBytes root_bytes(pennon_core::UpdateContext& ctx) {
    pennon_core::RootBytes b;
    pennon_display::root_clip_bytes(ctx, b);
    return b;
}

template <Value (*F)(Context&, const LoaderInfoData&)>
Result<Value> getter(Context& cx, Value self, Args) {
    const LoaderInfoData* d = data_of(self);
    return d ? F(cx, *d) : Value::undefined();
}

Value url(Context& cx, const LoaderInfoData& d) { return string_value(cx, std::string_view(d.movie->url)); }
Value swf_version(Context&, const LoaderInfoData& d) { return Value::integer(d.movie->version()); }
Value action_script_version(Context&, const LoaderInfoData& d) {
    return Value::integer(d.movie->is_action_script_3() ? 3 : 2);
}
Value frame_rate(Context&, const LoaderInfoData& d) {
    return Value::number(static_cast<std::uint16_t>(d.movie->header.header.frame_rate.raw) / 256.0);
}
Value width(Context&, const LoaderInfoData& d) {
    const auto& r = d.movie->header.header.stage_size;
    return Value::number((static_cast<double>(r.x_max.value) - r.x_min.value) / 20.0);
}
Value height(Context&, const LoaderInfoData& d) {
    const auto& r = d.movie->header.header.stage_size;
    return Value::number((static_cast<double>(r.y_max.value) - r.y_min.value) / 20.0);
}
Value bytes_total(Context&, const LoaderInfoData& d) { return unsigned_value(d.movie->compressed_len); }
Value bytes_loaded(Context& cx, const LoaderInfoData&) {
    return unsigned_value(pennon_core::progress_bytes_loaded(root_bytes(update_context(cx))));
}
Value content(Context& cx, const LoaderInfoData&) {
    return script_value(pennon_display::root_clip_timeline(update_context(cx)));
}
Value loader(Context&, const LoaderInfoData&) { return Value::null(); }
Value uncaught_error_events(Context&, const LoaderInfoData& d) { return d.uncaught_error_events; }

// A new plain object each time: one String property per parameter, later
// pairs of a name overwriting earlier ones.
Result<Value> get_parameters(Context& cx, Value self, Args) {
    const LoaderInfoData* d = data_of(self);
    if (!d) return Value::undefined();
    auto made = avm2::construct_class(*cx.machine, avm2::ClassObject{cx.object_class_object}, {});
    if (!made) return made;
    const avm2::Namespace ns = avm2::Namespace::make_public(cx.mc(), cx.strings.intern_wstr(pennon_wstr::WStr()),
                                                            avm2::ApiVersion::AllVersions);
    for (const auto& [name, value] : d->movie->parameters) {
        const auto key = cx.strings.intern_wstr(pennon_wstr::WString::from_utf8(name));
        auto r = avm2::set_property_value(*cx.machine, *made, avm2::Multiname::plain(ns, key),
                                          string_value(cx, std::string_view(value)));
        if (!r) return avm2::fail(std::move(r.error()));
    }
    return made;
}

// The LoaderInfo of the object's script root: the stage's or a root-movie
// clip's; null otherwise.
Result<Value> get_loader_info(Context& cx, Value self, Args) {
    auto d = receiver(self);
    if (!d) return Value::undefined();
    auto root = api::script_root(*d);
    if (!root) return Value::null();
    auto& ctx = update_context(cx);
    const bool root_movie =
        root->kind() == pennon_display::Kind::Stage ||
        (root->kind() == pennon_display::Kind::MovieClip && root->base().movie == ctx.root.root_movie);
    if (!root_movie) return Value::null();
    auto li = root_loader_info(ctx, cx);
    return li ? Value::object(*li) : Value::null();
}

}  // namespace

bool is_loader_info(pennon_gc::GcErased e) noexcept {
    return e && e.header()->type == &pennon_gc::type_info_of<LoaderInfoData>;
}

std::optional<avm2::Object> root_loader_info(pennon_core::UpdateContext& ctx, avm2::Context& cx) {
    auto stage = pennon_display::stage_record(ctx);
    if (!stage || !ctx.root.root_movie.gc()) return std::nullopt;
    if (stage->loader_info) return object_from_erased(*stage->loader_info);
    avm2::Avm2& m = *cx.machine;
    auto cls = avm2::class_object_of(m, builtin_class(cx, "flash.display.LoaderInfo"));
    if (!cls) {
        PENNON_ERROR(kTarget, "Could not make the root movie's LoaderInfo: {}", avm2::describe_error(m, cls.error()));
        return std::nullopt;
    }
    auto uncaught = construct_system(cx, avm2::SystemClass::flash_events_UncaughtErrorEvents, {});
    if (!uncaught) {
        PENNON_ERROR(kTarget, "Could not make the root movie's LoaderInfo: {}",
                     avm2::describe_error(m, uncaught.error()));
        return std::nullopt;
    }
    const auto data =
        pennon_gc::Gc<LoaderInfoData>::make(cx.mc(), avm2::base_parts(*cls), ctx.root.root_movie, *uncaught);
    const avm2::Object o{avm2::ObjectKind::LoaderInfoObject, data};
    stage.write(ctx.mc).loader_info = o.ptr.erase();
    return o;
}

bool fire_root_init_and_complete(pennon_core::UpdateContext& ctx, avm2::Avm2& m, avm2::Object loader_info) {
    if (!is_loader_info(loader_info.ptr.erase())) return false;
    const auto data = loader_info.ptr.erase().downcast_unchecked<LoaderInfoData>();
    avm2::LoaderInfoEvents s;
    s.init_event_fired = data->init_fired;
    s.complete_event_fired = data->complete_fired;
    s.loaded = true;
    s.compressed_length = data->movie->compressed_len;
    // The root movie came from a file or a fetch that has already answered.
    s.suppress_http_status = true;
    s.root_streaming = [&] {
        const auto b = root_bytes(ctx);
        return b.loaded < b.total;
    };
    // Flags first: the listeners may run a frame of their own.
    const bool init_now = !s.init_event_fired;
    if (init_now) data.write(m.cx.mc()).init_fired = true;
    const bool done = avm2::fire_init_and_complete_events(m, loader_info, s);
    if (s.complete_event_fired) data.write(m.cx.mc()).complete_fired = true;
    return done;
}

void register_loader_info(NativeBinder& b) {
    b.method("flash.display::DisplayObject/get loaderInfo", &get_loader_info)
        .method("flash.display::LoaderInfo/get url", &getter<&url>)
        .method("flash.display::LoaderInfo/get width", &getter<&width>)
        .method("flash.display::LoaderInfo/get height", &getter<&height>)
        .method("flash.display::LoaderInfo/get frameRate", &getter<&frame_rate>)
        .method("flash.display::LoaderInfo/get bytesLoaded", &getter<&bytes_loaded>)
        .method("flash.display::LoaderInfo/get bytesTotal", &getter<&bytes_total>)
        .method("flash.display::LoaderInfo/get content", &getter<&content>)
        .method("flash.display::LoaderInfo/get loader", &getter<&loader>)
        .method("flash.display::LoaderInfo/get parameters", &get_parameters)
        .method("flash.display::LoaderInfo/get swfVersion", &getter<&swf_version>)
        .method("flash.display::LoaderInfo/get actionScriptVersion", &getter<&action_script_version>)
        .method("flash.display::LoaderInfo/get uncaughtErrorEvents", &getter<&uncaught_error_events>);
}

}  // namespace pennon_avm2_flash
