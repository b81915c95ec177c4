// flash.net.SharedObject: local shared objects by storage key, one object per
// key for the player's life, their data read from and written to the host's
// storage as shared-object files in AMF3.
#include <fmt/format.h>

#include "base/log.hpp"
#include "core/avm2/allocators.hpp"
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/class_object.hpp"
#include "core/avm2/flash/avm2_side.hpp"
#include "core/avm2/flash/class_lookup.hpp"
#include "core/avm2/flash/display/glue.hpp"
#include "core/avm2/flash/native_call.hpp"
#include "core/avm2/flash/net/net_support.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/run/amf_values.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/script_object.hpp"
#include "core/avm2/service_allocators.hpp"
#include "core/backend/storage.hpp"
#include "core/player/update_context.hpp"
#include "core/scripting/amf_guard.hpp"
#include "core/scripting/stub.hpp"
#include "core/shared_object/key.hpp"
#include "lso/read.hpp"
#include "lso/write.hpp"

namespace pennon_avm2_flash {
namespace {

constexpr std::string_view kSharedObject = "flash.net.SharedObject";

using avm2::SharedObjectPayload;
using SharedObjectData = avm2::PayloadObjectData<SharedObjectPayload>;

// The object starts with a default payload. so_get_local fills in key and data after construction,
// and so_data makes the data of an object that has none.
Result<avm2::Object> shared_object_allocator(Context& cx, avm2::ClassObject cls) {
    const auto o = pennon_gc::Gc<SharedObjectData>::make(cx.mc(), avm2::base_parts(cls), SharedObjectPayload{});
    return avm2::Object{avm2::ObjectKind::SharedObjectObject, o};
}

bool is_shared_object(Value self) {
    return self.is_object() && self.as_object().kind == avm2::ObjectKind::SharedObjectObject;
}

// The cast is not checked: callers must know that the object is a SharedObject, by
// is_shared_object or because they hold it from the player's list.
SharedObjectPayload& so_write(Context& cx, avm2::Object o) {
    return static_cast<SharedObjectData&>(o.ptr.write(cx.mc())).payload;
}
const SharedObjectPayload& so_read(avm2::Object o) { return avm2::payload_of<SharedObjectPayload>(o); }

avm2::Object empty_data(Context& cx) { return avm2::new_object(cx, cx.object_class_object); }

// Data is made on first use and stored at once, so repeated reads give the same object. If it were
// not stored, properties that script sets on `data` would be lost.
avm2::Object so_data(Context& cx, avm2::Object o) {
    if (const auto& d = so_read(o).data) return *d;
    const avm2::Object fresh = empty_data(cx);
    so_write(cx, o).data = fresh;
    return fresh;
}

// The file a flush writes: nothing when the data has no property; a refusal
// by its reason; a getter's error as itself.
struct FileImage {
    // At most one of the two fields is set. Neither set means that there was nothing to write,
    // which is not a failure.
    std::optional<std::vector<std::uint8_t>> bytes;
    std::optional<std::string> refusal;
};

// Shared by flush and size, so size reports the length of the file that a flush would write at
// that moment. The steps are encoding to AMF3 elements, filling in the header, then making the
// bytes.
Result<FileImage> lso_bytes(Context& cx, const std::string& key, avm2::Object data) {
    auto encoded = PENNON_TRY(avm2::amf_write_elements(*cx.machine, data, avm2::ObjectEncoding::Amf3));
    FileImage image;
    if (encoded.refusal) {
        image.refusal = std::move(encoded.refusal);
        return image;
    }
    // Leaves both fields empty: flush_impl then keeps the stored file, and so_size gives 0.
    if (encoded.elements.empty()) return image;
    // The name in the file is the part of the key after the last slash: "host/dir/save" gives
    // "save", and a key without a slash is used whole.
    const std::size_t slash = key.rfind('/');
    lso_codec::Lso lso;
    lso.header.name = lso_codec::SharedStr(slash == std::string::npos ? key : key.substr(slash + 1));
    lso.header.format_version = lso_codec::AmfVersion::AMF3;
    lso.body = std::move(encoded.elements);
    auto bytes = lso_codec::write::write_to_bytes(lso);
    if (!bytes) {
        image.refusal = fmt::format("SharedObject: the write failed: {}", bytes.error());
        return image;
    }
    image.bytes = std::move(*bytes);
    return image;
}

// Stands for a refused encoding and for a failed store alike; the reason for a refusal goes to the
// log, not to script.
avm2::Error flush_failed() { return avm2::Error::make(avm2::ErrorClass::Error, 2130, {}); }

Result<Value> flush_impl(Context& cx, avm2::Object so) {
    // A copy, not a reference into the payload, because encoding the data can run script getters
    // before the key is used again for the store.
    const std::string key = so_read(so).key;
    auto image = PENNON_TRY(lso_bytes(cx, key, so_data(cx, so)));
    if (image.refusal) {
        pennon_core::amf_guard::log_refused("SharedObject.flush", *image.refusal);
        return avm2::fail(flush_failed());
    }
    // Nothing to write: a file stored earlier stays.
    if (!image.bytes) return string_value(cx, "flushed");
    if (!update_context(cx).storage.put(key, *image.bytes)) return avm2::fail(flush_failed());
    return string_value(cx, "flushed");
}

// A stored file's pairs as the properties of a new data object; none when the
// file does not parse.
Result<std::optional<avm2::Object>> data_from_file(Context& cx, std::span<const std::uint8_t> bytes) {
    lso_codec::read::Reader reader;
    auto file = reader.parse(lso_codec::Bytes(bytes.data(), bytes.size()));
    // A file that does not parse gives an empty data object, not an error, so getLocal goes on as
    // if nothing were stored. Both returns of this function hold an object, which is why the
    // caller may dereference the result.
    if (!file) return std::optional<avm2::Object>{empty_data(cx)};
    std::vector<lso_codec::Shared> nodes;
    nodes.reserve(file->body.size());
    // Nodes keep the order of the file's body, so that values[i] below belongs to the name in
    // body[i].
    for (const auto& e : file->body) nodes.push_back(e.value);
    // The version comes from the file's header: flush writes AMF3, but an AMF0 file is read too.
    auto values = PENNON_TRY(
        avm2::amf_read_nodes(*cx.machine, nodes, file->header.format_version == lso_codec::AmfVersion::AMF0));
    const avm2::Object data = empty_data(cx);
    for (std::size_t i = 0; i < nodes.size(); ++i)
        avm2::set_dynamic_property(cx.mc(), data, avm2::AvmString::new_utf8(cx.mc(), file->body[i].name.view()),
                                   values[i]);
    return std::optional<avm2::Object>{data};
}

Result<Value> so_get_local(Context& cx, Value, Args args) {
    const ParametersExt p(args);
    auto name = PENNON_TRY(p.get_non_null_string(0, "name"));
    const std::string name_text = utf8(name);
    std::optional<std::string> local_path;
    // A missing or null path stays none and is passed on as such, so that the key function can
    // tell it from an empty path.
    if (auto lp = p.try_get_string(1)) local_path = utf8(*lp);
    const bool secure = p.get_bool(2);
    // Comes after the name is checked, so a null name reports its own error first, and before the
    // key and the storage are touched.
    if (auto refused = networking_refused(cx, "SharedObject.getLocal")) return avm2::fail(std::move(*refused));
    const auto key = pennon_core::shared_object::local_shared_object_key(
        root_movie_url(cx), name_text, local_path ? std::optional<std::string_view>(*local_path) : std::nullopt,
        secure);
    // The name and path make no valid key for this movie: #2134, with nothing read or registered.
    if (!key) return avm2::fail(avm2::Error::make(avm2::ErrorClass::Error, 2134, {}));
    PlayerMachine& pm = player_machine(cx);
    // A second getLocal for the same key gives the same object, so both callers share one `data`.
    // With two objects, the later flush would overwrite what the earlier one stored.
    for (const auto& [k, o] : pm.shared_objects)
        if (k == *key) return Value::object(o);
    // The data is read before the object is made, so a failed read leaves no half-filled object in
    // the list.
    avm2::Object data = empty_data(cx);
    if (auto stored = update_context(cx).storage.get(*key)) {
        // The depth is measured on the stored bytes before they are parsed. A file nested too deep
        // gives null, not an error, and nothing is registered, so the next call looks at the
        // storage again.
        if (!pennon_core::amf_guard::lso_within_depth(*stored)) {
            pennon_core::amf_guard::log_refused("SharedObject.getLocal", "the value nests too deep");
            return Value::null();
        }
        auto read = PENNON_TRY(data_from_file(cx, *stored));
        data = *read;
    }
    // The class is looked up by name and may be missing; that becomes a host error instead of a
    // call on an empty class.
    const avm2::Class c = builtin_class(cx, "flash.net.SharedObject");
    auto cls =
        PENNON_TRY(c ? avm2::class_object_of(*cx.machine, c) : avm2::fail(avm2::Error::host("missing SharedObject")));
    auto made = PENNON_TRY(avm2::construct_class(*cx.machine, cls, {}));
    // Construction returns a plain value, so its kind is tested before as_object and the cast in
    // so_write.
    if (!is_shared_object(made)) return avm2::fail(avm2::Error::host("SharedObject made no shared object"));
    const avm2::Object so = made.as_object();
    // Filled after construction, so that the stored data and key replace whatever the payload held
    // until then.
    auto& payload = so_write(cx, so);
    payload.data = data;
    payload.key = *key;
    // Registered last, when key and data are in place. From here later getLocal calls find the
    // object, and flush_shared_objects writes it out.
    pm.shared_objects.emplace_back(*key, so);
    return made;
}

Result<Value> so_get_data(Context& cx, Value self, Args) {
    if (!is_shared_object(self)) return Value::undefined();
    return Value::object(so_data(cx, self.as_object()));
}

Result<Value> so_size(Context& cx, Value self, Args) {
    if (!is_shared_object(self)) return Value::undefined();
    const avm2::Object so = self.as_object();
    // The data is encoded afresh on each read, so a getter that throws makes `size` fail too.
    auto image = PENNON_TRY(lso_bytes(cx, so_read(so).key, so_data(cx, so)));
    const std::size_t n = image.bytes ? image.bytes->size() : 0;
    // Sizes up to 2147483647 are an int, larger ones a Number.
    return n < 0x8000'0000u ? Value::integer(static_cast<std::int32_t>(n)) : Value::number(static_cast<double>(n));
}

Result<Value> so_flush(Context& cx, Value self, Args) {
    if (!is_shared_object(self)) return Value::undefined();
    return flush_impl(cx, self.as_object());
}

Result<Value> so_clear(Context& cx, Value self, Args) {
    if (!is_shared_object(self)) return Value::undefined();
    const avm2::Object so = self.as_object();
    // A new data object, not an emptied one: a reference script took from `data` earlier keeps its
    // properties but is no longer what a flush writes.
    so_write(cx, so).data = empty_data(cx);
    // The key stays in the payload and the object in the player's list, so a later flush can store
    // a file under the same key again.
    update_context(cx).storage.remove_key(so_read(so).key);
    return Value::undefined();
}

Result<Value> so_close(Context& cx, Value self, Args) {
    if (!is_shared_object(self)) return Value::undefined();
    update_context(cx).stubs.encounter(pennon_core::Stub::avm2_method(kSharedObject, "close"));
    return Value::undefined();
}

Result<Value> so_get_encoding(Context& cx, Value self, Args) {
    if (!is_shared_object(self)) return Value::undefined();
    update_context(cx).stubs.encounter(pennon_core::Stub::avm2_getter(kSharedObject, "objectEncoding"));
    return Value::integer(0);
}

Result<Value> so_set_encoding(Context& cx, Value self, Args) {
    if (!is_shared_object(self)) return Value::undefined();
    update_context(cx).stubs.encounter(pennon_core::Stub::avm2_setter(kSharedObject, "objectEncoding"));
    return Value::undefined();
}

}  // namespace

void PlayerAvm2Side::flush_shared_objects(pennon_core::UpdateContext& ctx) {
    if (!machine_) return;
    PlayerMachine& pm = *machine_;
    PlayerMachine::Entered entered(pm, ctx);
    // A copy of the list, because a flush can run script getters, and a getLocal in one of them
    // would add to the original and invalidate the loop.
    const auto entries = pm.shared_objects;
    for (const auto& [key, so] : entries) {
        auto r = flush_impl(pm.cx(), so);
        // An error is logged and the loop goes on, so one object that fails does not keep the rest
        // from being stored.
        if (!r)
            PENNON_ERROR("pennon_core::player", "Error flushing AVM2 shared object: {}",
                         avm2::describe_error(pm.machine(), r.error()));
    }
}

}  // namespace pennon_avm2_flash

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash;
const InstanceAllocator flash_net_SharedObject::allocator = &pennon_avm2_flash::shared_object_allocator;
const NativeMethod flash_net_SharedObject::getLocal = &so_get_local;
const NativeMethod flash_net_SharedObject::get_data = &so_get_data;
const NativeMethod flash_net_SharedObject::get_size = &so_size;
const NativeMethod flash_net_SharedObject::flush = &so_flush;
const NativeMethod flash_net_SharedObject::clear = &so_clear;
const NativeMethod flash_net_SharedObject::close = &so_close;
const NativeMethod flash_net_SharedObject::get_objectEncoding = &so_get_encoding;
const NativeMethod flash_net_SharedObject::set_objectEncoding = &so_set_encoding;
}  // namespace pennon_core::avm2::natives
