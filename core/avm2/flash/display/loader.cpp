// flash.display.Loader: a LoaderDisplay with its LoaderInfo, loads from a
// URLRequest or a ByteArray through the load manager, unload and close.
#include <fmt/format.h>

#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/byte_array_object.hpp"
#include "core/avm2/class_object.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/flash/class_lookup.hpp"
#include "core/avm2/flash/display/allocation.hpp"
#include "core/avm2/flash/display/glue.hpp"
#include "core/avm2/flash/display/loader_info.hpp"
#include "core/avm2/flash/net/url_request.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/run/domain_natives.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/display/frame_phases.hpp"
#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"
#include "core/fetch/policy_files.hpp"
#include "core/loading/movie_load.hpp"
#include "core/loading/player_loads.hpp"
#include "core/player/player_settings.hpp"
#include "core/player/update_context.hpp"
#include "core/timeline/movie_clip.hpp"

namespace pennon_avm2_flash {
namespace {

using pennon_display::Kind;

// `_contentLoaderInfo`: the first variable Loader declares, after every slot
// of DisplayObjectContainer.
std::optional<std::size_t> content_loader_info_slot(Context& cx) {
    // The index is worked out from the class and not fixed: inherited slots come first, so a
    // superclass with 5 slots (0 to 4) puts this variable in slot 5. A variable added to a
    // superclass moves it along.
    auto cls = avm2::load_class(cx, cx.machine->builtin_unit, avm2::builtin::class_index::flash_display_Loader);
    if (!cls || !*cls) return std::nullopt;
    const avm2::Class super = (*cls)->super_class;
    return super && super->vtable ? super->vtable->slot_count() : 0;
}

// The natives below reach their LoaderInfo through this lookup. Without a result they do nothing
// and return undefined, raising no error.
std::optional<avm2::Object> content_loader_info(Context& cx, Value loader) {
    if (!loader.is_object()) return std::nullopt;
    const auto slot = content_loader_info_slot(cx);
    const auto& slots = loader.as_object().ptr->slots;
    if (!slot || *slot >= slots.size() || !slots[*slot].is_object()) return std::nullopt;
    const avm2::Object li = slots[*slot].as_object();
    // The type test must stay: callers downcast the result to LoaderInfoData unchecked.
    if (!is_loader_info(li.ptr.erase())) return std::nullopt;
    return li;
}

avm2::Result<avm2::Object> loader_allocator(Context& cx, avm2::ClassObject cls) {
    PlayerMachine& pm = player_machine(cx);
    // With a display object already pending on the machine, the shared allocator takes over and no
    // new LoaderDisplay is made.
    if (pm.pending_display_object) return display_object_allocator(cx, cls);
    auto& ctx = pm.update_context();
    const DisplayObject d = pennon_display::make_object(ctx.mc, Kind::LoaderDisplay, ctx.root.root_movie);
    const avm2::Object o = initialize_for_allocator(ctx, cx, d, cls);
    // It takes part in frames while it has no parent.
    pennon_display::add_orphan(ctx, d);
    // The new LoaderInfo refers back to this Loader and has no root yet, so it starts in the
    // NotLoaded state over an empty movie.
    auto li = PENNON_TRY(loader_info_not_yet_loaded(cx, empty_loader_movie(ctx), o, std::nullopt, false));
    // Before any constructor runs, so a subclass's constructor sees it.
    const auto slot = content_loader_info_slot(cx);
    if (slot && *slot < o.ptr->slots.size()) o.ptr.write(cx.mc()).slots[*slot] = Value::object(li);
    return o;
}

// Every movie load filling this LoaderInfo leaves the load manager.
void cancel_loads(pennon_core::UpdateContext& ctx, avm2::Object loader_info) {
    // A load is matched by the LoaderInfo it fills and not by its URL, so two Loaders fetching the
    // same address do not cancel each other. Handles without a loader, and loads holding another
    // kind of data, are passed over.
    auto& manager = pennon_loading::load_manager(ctx).write(ctx.mc);
    for (const auto& h : manager.handles()) {
        const auto* l = manager.get(h);
        const auto* a = l ? std::get_if<pennon_loading::Avm2LoaderData>(&l->vm_data) : nullptr;
        if (a && a->loader_info == loader_info.ptr.erase()) manager.remove(h);
    }
}

// The LoaderInfo waits on a placeholder clip over an empty movie.
DisplayObject start_placeholder(pennon_core::UpdateContext& ctx, avm2::Context& cx, avm2::Object loader_info) {
    const DisplayObject placeholder = pennon_timeline::new_movie_clip(ctx, empty_loader_movie(ctx));
    auto& w = loader_info.ptr.erase().downcast_unchecked<LoaderInfoData>().write(cx.mc());
    // The LoaderInfo gets an empty movie of its own, separate from the clip's. Together with
    // NotLoadedWithRoot this makes bytesTotal look at the clip's movie, not at this one.
    w.movie = empty_loader_movie(ctx);
    w.root = placeholder;
    w.stream = LoaderStream::NotLoadedWithRoot;
    return placeholder;
}

std::string caller_url(pennon_core::UpdateContext& ctx) {
    return ctx.root.root_movie.gc() ? ctx.root.root_movie->url : std::string();
}

pennon_loading::Avm2LoaderData load_data(Context& cx, avm2::Object loader_info, Value context) {
    pennon_loading::Avm2LoaderData data;
    // A context that is null or not an object leaves the field at its default.
    if (context.is_object()) data.context = context.as_object().ptr.erase();
    data.loader_info = loader_info.ptr.erase();
    // The domain is taken now because it depends on which code is calling, and a load may finish
    // long after that call has returned.
    data.default_domain = avm2::calling_domain(cx).erase();
    return data;
}

Result<Value> load(Context& cx, Value self, Args args) {
    const ParametersExt p(args);
    auto request = PENNON_TRY(p.get_object(0, "request"));
    auto& ctx = update_context(cx);
    // The refusal comes before anything is cancelled or unloaded, so a refused call leaves the
    // Loader's content and running loads as they were.
    if (ctx.settings.networking_access == 2)
        return avm2::fail(
            avm2::Error::make(avm2::ErrorClass::SecurityError, 2146,
                              {pennon_wstr::WString::from_utf8(caller_url(ctx)).as_wstr(),
                               pennon_wstr::WStr::from_latin1("Loader.load"), pennon_wstr::WStr::from_latin1("none")}));
    const auto li = content_loader_info(cx, self);
    if (!li) return Value::undefined();
    // The order matters. Running loads leave first, so none can still fill this LoaderInfo; the
    // old content is unloaded while the LoaderInfo still refers to it; only then does
    // start_placeholder overwrite its movie, root and stream.
    cancel_loads(ctx, *li);
    loader_info_unload(ctx, cx, *li);
    const DisplayObject placeholder = start_placeholder(ctx, cx, *li);
    auto converted = PENNON_TRY(request_from_url_request(cx, request));
    if (const Value context = p.get_value(1); context.is_object()) {
        auto check = avm2::get_property_value(player_machine(cx).machine(), context,
                                              dotted_name(player_machine(cx).cx(), "checkPolicyFile"));
        // Only a real Boolean true asks for the policy file; the number 1 does not. A failed
        // property lookup counts as not asked and does not stop the load. The check needs
        // converted.url, so it has to come before the request is moved into the future below.
        if (check && check->kind() == avm2::Value::Kind::Bool && check->as_bool())
            pennon_core::check_pixel_policy(ctx, converted.url);
    }
    auto future = pennon_loading::load_movie_into_clip(ctx, placeholder, std::move(converted), caller_url(ctx),
                                                       load_data(cx, *li, p.get_value(1)));
    // The navigator drives the load from here on, and script gets its undefined back without
    // waiting for the movie.
    ctx.navigator.spawn_future(std::move(future));
    return Value::undefined();
}

Result<Value> load_bytes(Context& cx, Value self, Args args) {
    const ParametersExt p(args);
    auto bytes = PENNON_TRY(p.get_object(0, "data"));
    // The bytes are copied inside the block so that the borrow of the ByteArray's storage ends
    // before unloading and loading begin. An object that is no ByteArray leaves the copy empty,
    // and the load goes on with no bytes.
    std::vector<std::uint8_t> copy;
    if (bytes.kind == avm2::ObjectKind::ByteArrayObject) {
        const auto storage = avm2::byte_array_data(bytes).storage.borrow();
        copy.assign(storage->bytes().begin(), storage->bytes().end());
    }
    auto& ctx = update_context(cx);
    const auto li = content_loader_info(cx, self);
    if (!li) return Value::undefined();
    cancel_loads(ctx, *li);
    loader_info_unload(ctx, cx, *li);
    const DisplayObject placeholder = start_placeholder(ctx, cx, *li);
    auto data = load_data(cx, *li, p.get_value(1));
    // Loaded bytes have no origin of their own to judge by, so they take the root movie's sandbox,
    // or LocalWithFile when there is no root movie.
    data.bytes_sandbox = ctx.root.root_movie.gc() ? ctx.root.root_movie->sandbox_type
                                                  : pennon_common::sandbox::SandboxType::LocalWithFile;
    // The bytes are already here, so this calls the loading code directly and spawns no future; a
    // failure is thrown to the caller of loadBytes.
    if (auto r = pennon_loading::load_bytes_into_loader(ctx, placeholder, copy, std::move(data), caller_url(ctx)); !r)
        return avm2::fail(avm2::Error::host(fmt::format("Error in Loader.loadBytes: {}", r.error().display())));
    return Value::undefined();
}

Result<Value> unload(Context& cx, Value self, Args) {
    if (const auto li = content_loader_info(cx, self)) loader_info_unload(update_context(cx), cx, *li);
    return Value::undefined();
}

Result<Value> unload_and_stop(Context& cx, Value self, Args) {
    if (const auto li = content_loader_info(cx, self)) loader_info_unload_and_stop(update_context(cx), cx, *li);
    return Value::undefined();
}

Result<Value> close(Context& cx, Value self, Args) {
    // Closing only drops the loads in progress. It does not unload, so content that has already
    // arrived stays.
    if (const auto li = content_loader_info(cx, self)) cancel_loads(update_context(cx), *li);
    return Value::undefined();
}

}  // namespace

std::optional<avm2::Object> loader_info_of_loader_display(avm2::Context& cx, const pennon_display::DisplayObject& d) {
    // The kind test comes first, so callers may pass any display object. A LoaderDisplay that has
    // no script object also gives none.
    if (d.kind() != Kind::LoaderDisplay) return std::nullopt;
    const auto o = script_object_of(d);
    return o ? content_loader_info(cx, Value::object(*o)) : std::nullopt;
}

}  // namespace pennon_avm2_flash

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash;
// The initialiser of a static member is looked up in its class's scope, so a bare load or close
// would name the member being defined. The full qualification picks the function instead.
const InstanceAllocator flash_display_Loader::allocator = &pennon_avm2_flash::loader_allocator;
const NativeMethod flash_display_Loader::load = &pennon_avm2_flash::load;
const NativeMethod flash_display_Loader::loadBytes = &pennon_avm2_flash::load_bytes;
const NativeMethod flash_display_Loader::unload = &pennon_avm2_flash::unload;
const NativeMethod flash_display_Loader::unloadAndStop = &pennon_avm2_flash::unload_and_stop;
const NativeMethod flash_display_Loader::close = &pennon_avm2_flash::close;
}  // namespace pennon_core::avm2::natives
