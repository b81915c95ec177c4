/*
 * Keeps both ends of the link between display objects and their script objects, and gives erased
 * heap handles their object kind back. make_stage_object sets both ends, and display_object_of and
 * script_object_of then follow the link in either direction. display_object_allocator decides
 * whether a new object is linked at once or starts without a display object.
 */
#include "core/avm2/flash/display_link.hpp"

#include "core/avm2/array_object.hpp"
#include "core/avm2/byte_array_object.hpp"
#include "core/avm2/class_object.hpp"
#include "core/avm2/dispatch_list.hpp"
#include "core/avm2/flash/class_lookup.hpp"
#include "core/avm2/flash/display/loader_info.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/service_allocators.hpp"
#include "core/display/ops.hpp"
#include "core/player/update_context.hpp"

namespace pennon_avm2_flash {
namespace {

// Compares the type recorded in the heap header, so the match is exact: a record derived from T
// does not count as T. A null handle is false.
template <class T>
bool is(pennon_gc::GcErased e) noexcept {
    return e && e.header()->type == &pennon_gc::type_info_of<T>;
}

}  // namespace

// The cast below relies on the heap type, so that is tested as well as the kind, which is only a
// tag carried beside the pointer. An unlinked StageObject also gives none.
std::optional<DisplayObject> display_object_of(avm2::Object o) {
    if (o.kind != avm2::ObjectKind::StageObject || !is<StageObjectData>(o.ptr.erase())) return std::nullopt;
    return static_cast<const StageObjectData&>(*o.ptr).display_object;
}

std::optional<DisplayObject> display_object_of(avm2::Value v) {
    if (!v.is_object()) return std::nullopt;
    return display_object_of(v.as_object());
}

std::optional<avm2::Object> script_object_of(const DisplayObject& d) {
    const pennon_gc::GcErased e = pennon_display::avm2_object(d);
    if (!e) return std::nullopt;
    return object_from_erased(e);
}

// An erased handle carries no ObjectKind, so it is worked out from the heap type. The tests are
// exact and exclude each other, so their order does not change the result. A type without a line
// here comes back as ScriptObject, and code that asks for its real kind will then turn it away.
avm2::Object object_from_erased(pennon_gc::GcErased e) {
    using K = avm2::ObjectKind;
    K kind = K::ScriptObject;
    if (is<StageObjectData>(e)) kind = K::StageObject;
    else if (is<avm2::FunctionObjectData>(e)) kind = K::FunctionObject;
    else if (is<avm2::ClassObjectData>(e)) kind = K::ClassObject;
    else if (is<avm2::EventObjectData>(e)) kind = K::EventObject;
    else if (is<avm2::ErrorObjectData>(e)) kind = K::ErrorObject;
    else if (is<avm2::DispatchObjectData>(e)) kind = K::DispatchObject;
    else if (is<avm2::ArrayObjectData>(e)) kind = K::ArrayObject;
    else if (is<LoaderInfoData>(e)) kind = K::LoaderInfoObject;
    // The network objects the core's tables hand back.
    else if (is<avm2::PayloadObjectData<avm2::LocalConnectionPayload>>(e)) kind = K::LocalConnectionObject;
    else if (is<avm2::PayloadObjectData<avm2::NetConnectionPayload>>(e)) kind = K::NetConnectionObject;
    else if (is<avm2::PayloadObjectData<avm2::ResponderPayload>>(e)) kind = K::ResponderObject;
    else if (is<avm2::PayloadObjectData<avm2::FileReferencePayload>>(e)) kind = K::FileReferenceObject;
    else if (is<avm2::PayloadObjectData<avm2::NetStreamPayload>>(e)) kind = K::NetStreamObject;
    else if (is<avm2::PayloadObjectData<avm2::SharedObjectPayload>>(e)) kind = K::SharedObjectObject;
    else if (is<avm2::ByteArrayObjectData>(e)) kind = K::ByteArrayObject;
    // Sounds the sound loader fills, channels whose sound ended.
    else if (is<avm2::PayloadObjectData<avm2::SoundPayload>>(e)) kind = K::SoundObject;
    else if (is<avm2::PayloadObjectData<avm2::SoundChannelPayload>>(e)) kind = K::SoundChannelObject;
    // Nothing checks this downcast: the handle must point to ScriptObjectData or a record derived
    // from it. script_object_of tests for null before it comes here.
    return avm2::Object{kind, e.downcast_unchecked<avm2::ScriptObjectData>()};
}

avm2::Object make_stage_object(pennon_core::UpdateContext& ctx, avm2::Context& cx, avm2::ClassObject cls,
                               const DisplayObject& d) {
    const auto data = pennon_gc::Gc<StageObjectData>::make(cx.mc(), avm2::base_parts(cls), d);
    const avm2::Object o{avm2::ObjectKind::StageObject, data};
    // The record already names `d` from its construction. This fills the other end, and from here
    // on script_object_of(d) finds the object.
    pennon_display::set_avm2_object(ctx, d, o.ptr.erase());
    return o;
}

avm2::Result<avm2::Object> display_object_allocator(avm2::Context& cx, avm2::ClassObject cls) {
    PlayerMachine& pm = player_machine(cx);
    // Takes the pending object and clears it in one step, so that only one allocation can link to
    // it: a second display object made by the first one's constructor does not. It runs before the
    // abstract test, which therefore applies only to unlinked allocations.
    if (auto d = std::exchange(pm.pending_display_object, std::nullopt))
        return make_stage_object(pm.update_context(), cx, cls, *d);
    // The three abstract display classes themselves cannot be made by scripts.
    for (const char* abstract :
         {"flash.display.DisplayObject", "flash.display.InteractiveObject", "flash.display.DisplayObjectContainer"})
        if (cls->i_class == builtin_class(cx, abstract)) return avm2::abstract_class_allocator(cx, cls);
    // Reached by subclasses of the three abstract classes too, since the test above compares for
    // the exact class. Until something links the object, display_object_of gives none for it.
    const auto data = pennon_gc::Gc<StageObjectData>::make(cx.mc(), avm2::base_parts(cls), std::nullopt);
    return avm2::Object{avm2::ObjectKind::StageObject, data};
}

}  // namespace pennon_avm2_flash
