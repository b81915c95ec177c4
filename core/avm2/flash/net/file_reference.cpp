// flash.net.FileReference: the host's open and save dialogs, the chosen file
// kept on the object, and its contents read when `data` is asked for.
#include <chrono>

#include "core/avm2/array_object.hpp"
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/byte_array_object.hpp"
#include "core/avm2/class_object.hpp"
#include "core/avm2/date_object.hpp"
#include "core/avm2/flash/avm2_side.hpp"
#include "core/avm2/flash/class_lookup.hpp"
#include "core/avm2/flash/display/glue.hpp"
#include "core/avm2/flash/native_call.hpp"
#include "core/avm2/flash/net/net_support.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/run/events.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/service_allocators.hpp"
#include "core/backend/file_dialog.hpp"
#include "core/backend/navigator.hpp"
#include "core/backend/ui.hpp"
#include "core/loading/file_reference.hpp"
#include "core/player/update_context.hpp"

namespace pennon_avm2_flash {
namespace {

using FrData = avm2::PayloadObjectData<avm2::FileReferencePayload>;

// The kind tag is what makes the unchecked payload casts in this file valid, so each native tests
// it before touching the payload. For another receiver the natives return undefined instead of
// raising an error.
bool is_file_reference(Value self) {
    return self.is_object() && self.as_object().kind == avm2::ObjectKind::FileReferenceObject;
}

// Null until a file has been picked. The pointer is borrowed from the payload, which owns the
// selection and drops it when set_file_selection stores another, so it must not be kept beyond the
// native that asked for it. The caller has already checked the receiver's kind.
const pennon_core::FileDialogSelection* selection_of(Value self) {
    return static_cast<const pennon_core::FileDialogSelection*>(
        avm2::payload_of<avm2::FileReferencePayload>(self.as_object()).selection.get());
}

// Raised when load or a property getter runs before a file was picked; `data` gives null in that
// case instead.
avm2::Error out_of_sequence() { return avm2::Error::make(avm2::ErrorClass::Error, 2037, {}); }
avm2::Error bad_filters() { return avm2::Error::make(avm2::ErrorClass::ArgumentError, 2097, {}); }

// A public property's value when it is a non-empty String.
Result<std::optional<std::string>> filter_text(Context& cx, avm2::Object filter, std::string_view name) {
    auto v = PENNON_TRY(avm2::get_property_value(*cx.machine, Value::object(filter), dotted_name(cx, name)));
    // An empty result is not yet an error: read_filters refuses it for the description and the
    // extension but accepts it for macType.
    if (!v.is_string() || v.as_string().len() == 0) return std::optional<std::string>{};
    return std::optional<std::string>{utf8(v.as_string())};
}

// A missing argument or one that is not an Array gives an empty list, so the dialog opens without
// filters. Inside an Array the rules are strict, and one bad element fails the whole call.
Result<std::vector<pennon_core::FileFilter>> read_filters(Context& cx, const ParametersExt& p) {
    std::vector<pennon_core::FileFilter> filters;
    const auto array = p.try_get_object(0);
    if (!array || array->kind != avm2::ObjectKind::ArrayObject) return filters;
    const avm2::Class filter_class = builtin_class(cx, "flash.net.FileFilter");
    // A copy: reading a filter's properties may run script that changes the array.
    const avm2::ArrayStorage storage = *avm2::array_data(*array).array.borrow();
    for (std::uint64_t i = 0; i < storage.length(); ++i) {
        const auto element = storage.get(i);
        // An empty slot of a dense array ends the list; a sparse one has no such slot.
        if (!element) {
            // With three slots and the middle one empty, a dense array yields just the first
            // filter and the third is ignored, whereas a sparse array fails with error 2097.
            if (!storage.is_sparse()) break;
            return avm2::fail(bad_filters());
        }
        // The class must match exactly, so an instance of a FileFilter subclass is refused as
        // well. If the class itself cannot be found, every element is refused.
        if (!element->is_object() || !filter_class || element->as_object().ptr->instance_class != filter_class)
            return avm2::fail(bad_filters());
        const avm2::Object f = element->as_object();
        auto description = PENNON_TRY(filter_text(cx, f, "description"));
        auto extension = PENNON_TRY(filter_text(cx, f, "extension"));
        if (!description || !extension) return avm2::fail(bad_filters());
        auto mac = PENNON_TRY(filter_text(cx, f, "macType"));
        filters.push_back(pennon_core::FileFilter{std::move(*description), std::move(*extension), std::move(mac)});
    }
    return filters;
}

// The filters are read first, so a bad one raises its error before any dialog opens. True means
// only that a dialog was opened, not that the user picked a file; false means the host gave none.
Result<Value> fr_browse(Context& cx, Value self, Args args) {
    if (!is_file_reference(self)) return Value::undefined();
    auto filters = PENNON_TRY(read_filters(cx, ParametersExt(args)));
    pennon_core::UpdateContext& ctx = update_context(cx);
    auto dialog = ctx.ui.display_file_open_dialog(std::move(filters));
    if (!dialog) return Value::boolean(false);
    // The future holds the FileReference as a root until the dialog answers.
    ctx.navigator.spawn_future(
        pennon_loading::select_file_dialog_avm2(ctx, self.as_object().ptr.erase(), std::move(*dialog)));
    return Value::boolean(true);
}

Result<Value> fr_save_internal(Context& cx, Value self, Args args) {
    if (!is_file_reference(self)) return Value::undefined();
    const ParametersExt p(args);
    auto data = PENNON_TRY(p.get_object(0, "data"));
    if (data.kind != avm2::ObjectKind::ByteArrayObject) return Value::undefined();
    const std::string name = utf8(p.get_string(cx, 1));
    std::vector<std::uint8_t> bytes;
    {
        // The bytes are copied out and the ByteArray is emptied before the host is asked for a
        // dialog, so the array is empty afterwards whether or not one opens. The inner scope ends
        // the mutable borrow before anything else runs.
        auto storage = avm2::byte_array_data_mut(cx.mc(), data).storage.borrow_mut();
        const auto b = storage->bytes();
        bytes.assign(b.begin(), b.end());
        storage->clear();
    }
    pennon_core::UpdateContext& ctx = update_context(cx);
    auto dialog = ctx.ui.display_file_save_dialog(name, "Select location to save the file " + name);
    // No dialog is an error here, where browse answers false.
    if (!dialog) return avm2::fail(avm2::Error::make(avm2::ErrorClass::Error, 2174, {}));
    ctx.navigator.spawn_future(
        pennon_loading::save_file_dialog(ctx, self.as_object().ptr.erase(), std::move(*dialog), std::move(bytes)));
    return Value::undefined();
}

// Reads no file contents: it sends the whole event sequence within this one call and sets the flag
// that lets `data` answer. For a file of 500 bytes the handlers see open, progress 0 of 500,
// progress 500 of 500, then complete.
Result<Value> fr_load(Context& cx, Value self, Args) {
    if (!is_file_reference(self)) return Value::undefined();
    const auto* selection = selection_of(self);
    if (!selection) return avm2::fail(out_of_sequence());
    // Taken before the first event, and the selection is not used again below, so nothing a
    // handler does can change the totals reported or leave a stale pointer in use. An unknown size
    // counts as 0.
    const double size = static_cast<double>(selection->size().value_or(0));
    avm2::Avm2& m = *cx.machine;
    const avm2::Object target = self.as_object();
    const auto plain = [&](std::string_view type) {
        const Value args[] = {string_value(cx, type)};
        auto e = construct_system(cx, avm2::SystemClass::flash_events_Event, args);
        // An event that cannot be constructed is skipped, and the load carries on to its end.
        if (e && e->is_object()) avm2::dispatch_event(m, target, e->as_object(), false);
    };
    const auto progress = [&](double loaded) {
        // The constructor takes these by position: type, bubbles, cancelable, bytes loaded, bytes
        // total.
        const Value args[] = {string_value(cx, "progress"), Value::boolean(false), Value::boolean(false),
                              Value::number(loaded), Value::number(size)};
        auto e = construct_system(cx, avm2::SystemClass::flash_events_ProgressEvent, args);
        if (e && e->is_object()) avm2::dispatch_event(m, target, e->as_object(), false);
    };
    plain("open");
    progress(0);
    progress(size);
    // Set before complete goes out, since handlers of that event usually read `data`. During open
    // and progress of a first load `data` is still null.
    static_cast<FrData&>(target.ptr.write(cx.mc())).payload.loaded = true;
    plain("complete");
    return Value::undefined();
}

Result<Value> date_of(Context& cx, std::optional<std::chrono::system_clock::time_point> t) {
    if (!t) return Value::null();
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t->time_since_epoch()).count();
    constexpr std::int64_t kDay = 86'400'000'000'000;
    // Integer division cuts toward zero, so a time before 1970 leaves a negative remainder. One
    // second before the epoch gives day 0 and rest -1'000'000'000; the correction turns that into
    // day -1 and second 86'399.
    std::int64_t days = ns / kDay, rest = ns % kDay;
    if (rest < 0) {
        rest += kDay;
        --days;
    }
    // The rest now lies between 0 and one day, so the seconds stay below 86'400 and both casts
    // keep their value.
    const avm2::DateTime dt{days, static_cast<std::uint32_t>(rest / 1'000'000'000),
                            static_cast<std::uint32_t>(rest % 1'000'000'000)};
    const avm2::ClassObject cls{cx.system_classes.get(avm2::SystemClass::Date)};
    return Value::object(avm2::date_from_date_time(cx, cls, dt));
}

// The bindings at the end choose Which, one number for each property. A time the host does not
// know becomes null, an unknown size 0 and an unknown type the empty string.
template <int Which>
Result<Value> fr_getter(Context& cx, Value self, Args) {
    if (!is_file_reference(self)) return Value::undefined();
    const auto* s = selection_of(self);
    if (!s) return avm2::fail(out_of_sequence());
    switch (Which) {
        case 0: return date_of(cx, s->creation_time());
        case 1: return date_of(cx, s->modification_time());
        case 2: return string_value(cx, s->file_name());
        case 3: return Value::number(static_cast<double>(s->size().value_or(0)));
        default: return string_value(cx, s->file_type().value_or(""));
    }
}

// Each read fetches the contents again and builds a new ByteArray, so what a script writes into
// one does not show up in the next. Before a pick or a load the answer is null, not an error.
Result<Value> fr_data(Context& cx, Value self, Args) {
    if (!is_file_reference(self)) return Value::undefined();
    const auto* s = selection_of(self);
    if (!s || !avm2::payload_of<avm2::FileReferencePayload>(self.as_object()).loaded) return Value::null();
    const std::vector<std::uint8_t> contents = s->contents();
    auto storage = avm2::ByteArrayStorage::from_bytes(contents, avm2::ObjectEncoding::Amf3);
    if (!storage) return avm2::fail(avm2::Error::make(avm2::ErrorClass::Error, 1000, {}));
    // Tells the collector about a buffer allocated outside its own heap, so that large files bring
    // the next collection forward; 6'400 bytes add a debt of 100.
    cx.mc().core().add_artificial_debt(static_cast<double>(contents.size()) / 64.0);
    const avm2::ClassObject cls{cx.system_classes.get(avm2::SystemClass::flash_utils_ByteArray)};
    return Value::object(avm2::byte_array_from_storage(cx, cls, std::move(*storage)));
}

}  // namespace

void PlayerAvm2Side::set_file_selection(pennon_core::UpdateContext& ctx, pennon_gc::GcErased file_reference,
                                        std::unique_ptr<pennon_core::FileDialogSelection> selection) {
    // Without a machine, or with a null or foreign object, the selection is simply destroyed. The
    // type comparison is what permits the unchecked downcast and the payload cast below.
    if (!machine_ || !file_reference || file_reference.header()->type != &pennon_gc::type_info_of<FrData>) return;
    PlayerMachine& pm = *machine_;
    PlayerMachine::Entered entered(pm, ctx);
    const avm2::Object o{avm2::ObjectKind::FileReferenceObject,
                         file_reference.downcast_unchecked<avm2::ScriptObjectData>()};
    // The loaded flag stays as it was: a new pick is read without another load.
    static_cast<FrData&>(o.ptr.write(pm.cx().mc())).payload.selection =
        std::shared_ptr<pennon_core::FileDialogSelection>(std::move(selection));
}

}  // namespace pennon_avm2_flash

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash;
const InstanceAllocator flash_net_FileReference::allocator = &file_reference_allocator;
const NativeMethod flash_net_FileReference::browse = &fr_browse;
const NativeMethod flash_net_FileReference::saveInternal = &fr_save_internal;
const NativeMethod flash_net_FileReference::load = &fr_load;
// These numbers must agree with the switch in fr_getter. All five share one signature, so a
// swapped pair would still compile.
const NativeMethod flash_net_FileReference::get_creationDate = &fr_getter<0>;
const NativeMethod flash_net_FileReference::get_modificationDate = &fr_getter<1>;
const NativeMethod flash_net_FileReference::get_name = &fr_getter<2>;
const NativeMethod flash_net_FileReference::get_size = &fr_getter<3>;
const NativeMethod flash_net_FileReference::get_type = &fr_getter<4>;
const NativeMethod flash_net_FileReference::get_data = &fr_data;
}  // namespace pennon_core::avm2::natives
