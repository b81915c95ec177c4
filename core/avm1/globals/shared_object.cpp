// SharedObject: local shared objects by storage key, their data encoded as
// AMF0 shared-object files through the player's storage. Remote shared
// objects are stubs.
#include "core/avm1/globals/shared_object.hpp"
#include "core/avm1/amf.hpp"
#include "core/avm1/display_access.hpp"
#include "core/avm1/globals/class_bindings.hpp"
#include "core/avm1/globals/classes.hpp"
#include "core/avm1/globals/common.hpp"
#include "core/avm1/globals/text_argument.hpp"
#include "core/avm1/object_data.hpp"
#include "core/backend/storage.hpp"
#include "core/common/swf_movie.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"
#include "core/scripting/amf_guard.hpp"
#include "core/shared_object/key.hpp"
#include "lso/read.hpp"
#include "lso/write.hpp"
#include "memory/alloc_admission.hpp"

namespace pennon_core::avm1::globals::shared_object {

namespace {

// The payload that marks an object as a SharedObject. The name holds the full storage key, which
// getLocal writes after construction; flush and clear use it to find the stored file. The trace
// must visit the name, or the collector could free the string while the object still uses it.
struct SharedObjectData {
    AvmString name;
    void trace(pennon_gc::Tracer& t) const { name.trace(t); }
};

constexpr uint16_t kSoHidden = attr::DONT_ENUM | attr::DONT_DELETE | attr::VERSION_6;

// The kind test is what makes the unchecked downcast valid, because so_constructor pairs this kind
// with a SharedObjectData handle.
std::optional<pennon_gc::Gc<SharedObjectData>> so_payload(Object o) {
    const NativeObject& n = o.native();
    if (n.kind != NativeObject::Kind::SharedObject || !n.handle) return std::nullopt;
    return n.handle.downcast_unchecked<SharedObjectData>();
}

// The movie of the running clip is preferred, and the root movie stands in when there is no such
// clip or it has no movie. The result goes into the storage key, so a change here would make
// existing files unreachable.
std::string so_movie_url(Activation& a) {
    if (auto clip = base_clip(a)) {
        if (const auto& movie = clip->base().movie; movie.gc()) return movie->url;
    }
    if (auto* ctx = update_of(a); ctx && ctx->root.root_movie.gc()) return ctx->root.root_movie->url;
    return {};
}

// The object name a file carries: the key's last segment.
std::string so_file_name(const std::string& key) {
    // The key "a/b/save" gives "save", and a key without a slash is used whole. A key that ends in
    // a slash leaves nothing after it and gets the placeholder.
    const size_t slash = key.rfind('/');
    std::string last = slash == std::string::npos ? key : key.substr(slash + 1);
    return last.empty() ? std::string("<unknown>") : last;
}

Result<Value> so_get_local(Activation& a, Object, std::span<const Value> args) {
    auto* ctx = update_of(a);
    const AvmString name_s = PENNON_TRY(arg(args, 0).coerce_to_string(a));
    const std::string name = text_utf8(name_s.as_wstr());
    std::optional<std::string> local_path;
    // Only a real string counts as the path and only a real boolean as the secure flag. Values of
    // other types are ignored, not coerced.
    if (args.size() > 1 && args[1].is_string()) local_path = text_utf8(args[1].get_string().as_wstr());
    const bool secure = args.size() > 2 && args[2].is_bool() && args[2].get_bool();
    // This test follows the coercion of the name, so an error thrown there reaches the script even
    // without a player.
    if (!ctx || !a.avm1) return Value::null();
    const auto key = pennon_core::shared_object::local_shared_object_key(
        so_movie_url(a), name, local_path ? std::optional<std::string_view>(*local_path) : std::nullopt, secure);
    if (!key) return Value::null();
    // One key has one object per player: a second getLocal returns the first object with its
    // unsaved changes, and does not read the file again.
    for (const auto& [k, o] : a.avm1->shared_objects)
        if (k == *key) return Value::object(o);
    auto& mc = a.gc();
    // The class is looked up in the globals at the time of the call and constructed like any
    // other, so the instance gets its payload through the constructor. A lookup or a construction
    // that yields no object ends in null.
    const Value cls =
        PENNON_TRY(a.avm1->env_for(a.swf_version()).global.get(AvmString::new_ascii_static(mc, "SharedObject"), a));
    if (!cls.is_object()) return Value::null();
    const Value made = PENNON_TRY(cls.get_object().construct(a, {}));
    if (!made.is_object()) return Value::null();
    const Object instance = made.get_object();
    // The constructor leaves the payload without a name; the key is filled in here, before the
    // object is handed out or listed.
    if (auto p = so_payload(instance)) p->write(mc).name = AvmString::new_utf8(mc, *key);
    std::optional<Object> data;
    if (auto bytes = ctx->storage.get(*key)) {
        const FileData file = data_from_file(a, *bytes);
        // A file that nests too deep gives null before the object is listed. The stored file is
        // left in place and a later getLocal reads it again.
        if (file.too_deep) {
            pennon_core::amf_guard::log_refused("SharedObject.getLocal", "the value nests too deep");
            return Value::null();
        }
        data = file.data;
    }
    // With no stored file, or one that does not parse, the script starts with an empty data
    // object.
    if (!data) data = Object::new_plain(mc, Value::object(a.avm1->env_for(a.swf_version()).object_proto));
    instance.define_value(mc, AvmString::new_ascii_static(mc, "data"), Value::object(*data), attr::DONT_DELETE);
    // The object is listed last, so an earlier failure cannot leave a half-made object to be
    // returned by the next call.
    a.avm1->shared_objects.emplace_back(*key, instance);
    return made;
}

}  // namespace

FileData data_from_file(Activation& a, std::span<const std::uint8_t> bytes) {
    FileData out;
    // The depth is measured on the raw bytes, before the parser and the conversion to script
    // values descend into them.
    if (!pennon_core::amf_guard::lso_within_depth(bytes)) {
        out.too_deep = true;
        return out;
    }
    lso_codec::read::Reader reader;
    auto file = reader.parse(bytes);
    if (!file) return out;
    auto& mc = a.gc();
    std::optional<Value> proto;
    if (a.avm1) proto = Value::object(a.avm1->env_for(a.swf_version()).object_proto);
    const Object d = Object::new_plain(mc, proto);
    amf::ReadReferences refs;
    // References inside the file are resolved against the table the reader filled while parsing.
    // The pointer leads into the reader, so the reader must outlive the loop below.
    refs.table = &reader.amf0.cache;
    for (const auto& e : file->body)
        d.define_value(mc, AvmString::new_utf8(mc, e.name.view()), amf::deserialize_value(a, e.value, refs), 0);
    out.data = d;
    return out;
}

// The caller must tell four results apart: not handled, a refusal, bytes to store, or neither
// bytes nor refusal when there is nothing to store. Errors raised by script code travel
// separately, as the error of the Result.
Result<Encoded> encode(Activation& a, Object this_obj) {
    Encoded out;
    const auto payload = so_payload(this_obj);
    if (!payload) return out;
    out.handled = true;
    out.key = (*payload)->name ? text_utf8((*payload)->name.as_wstr()) : std::string();
    // The data property is read from the object at each call, so a script that replaced it gets
    // the replacement saved. A missing one counts as undefined and still goes through the coercion
    // to an object.
    const auto data_v = PENNON_TRY(this_obj.get_opt(AvmString::new_ascii_static(a.gc(), "data"), a, false));
    const Object data = PENNON_TRY(data_v.value_or(Value()).coerce_to_object_or_bare(a));
    amf::AmfWrite st = amf::AmfWrite::with_stack_budget();
    lso_codec::amf0::Amf0Writer writer;
    amf::recursive_serialize(a, data, writer, amf::Purpose::SharedObject, st);
    // A script error that came up while serializing goes to the caller as an error, and is tested
    // before a refusal, which is only reported as text.
    if (st.pending_error) return std::unexpected(*st.pending_error);
    if (st.refusal != amf::Refusal::None) {
        out.refusal = std::string(amf::refusal_reason(st.refusal));
        return out;
    }
    if (writer.elements.empty()) return out;
    // Writes lighter than 0x80000 skip the memory check. Heavier ones ask for twice their weight,
    // so 600000 asks for 1200000. A weight above half of UINT64_MAX asks for the maximum, since
    // doubling it would wrap to a small number and be let through.
    if (st.weight >= 0x80000 && !pennon_memory::alloc_admission::admits_weighed(
                                    st.weight > UINT64_MAX / 2 ? UINT64_MAX : st.weight * 2,
                                    pennon_memory::alloc_admission::Kind::Working, "an AMF write")) {
        out.refusal = std::string(amf::refusal_reason(amf::Refusal::NoMemory));
        return out;
    }
    lso_codec::Lso lso;
    // The header gets only the last segment of the key; the full key is kept in the result for the
    // storage call.
    lso.header.name = lso_codec::SharedStr(so_file_name(out.key));
    lso.header.format_version = lso_codec::AmfVersion::AMF0;
    // The elements are moved out, so the emptiness test has to come before this.
    lso.body = std::move(writer.elements);
    auto bytes = lso_codec::write::write_to_bytes(lso);
    if (!bytes) {
        out.refusal = "the write failed: " + fmt::format("{}", bytes.error());
        return out;
    }
    out.bytes = std::move(*bytes);
    return out;
}

namespace {

Result<Value> so_flush(Activation& a, Object this_obj, std::span<const Value>) {
    auto* ctx = update_of(a);
    // Encoding runs before the player is looked for, so errors from the script's own data surface
    // in both cases.
    const Encoded e = PENNON_TRY(encode(a, this_obj));
    if (!e.handled) return Value();
    if (e.refusal) {
        pennon_core::amf_guard::log_refused("SharedObject.flush", *e.refusal);
        return Value::boolean(false);
    }
    if (!ctx) return Value::boolean(false);
    if (!e.bytes) {
        // Nothing left to save: the stored file goes, so deleted data stays deleted.
        ctx->storage.remove_key(e.key);
        // Success is judged by the outcome: true if the storage no longer reports a size for the
        // key.
        return Value::boolean(!ctx->storage.get_size(e.key));
    }
    return Value::boolean(ctx->storage.put(e.key, *e.bytes));
}

Result<Value> so_get_size(Activation& a, Object this_obj, std::span<const Value>) {
    const Encoded e = PENNON_TRY(encode(a, this_obj));
    if (!e.handled) return Value();
    // The size comes from a full encoding that is then thrown away, so it matches what flush would
    // store. A refused encoding reports 0, like an empty object.
    return Value::number(e.bytes ? static_cast<double>(e.bytes->size()) : 0.0);
}

Result<Value> so_clear(Activation& a, Object this_obj, std::span<const Value>) {
    auto* ctx = update_of(a);
    const auto data_v = PENNON_TRY(this_obj.get_opt(AvmString::new_ascii_static(a.gc(), "data"), a, false));
    const Object data = PENNON_TRY(data_v.value_or(Value()).coerce_to_object_or_bare(a));
    // The properties are removed from the existing data object instead of putting a new one in its
    // place, so references the script holds see it emptied too.
    for (const AvmString& k : data.get_keys(a, false)) data.delete_property(a, k.as_wstr());
    // The stored file goes at once, without waiting for a flush.
    if (auto p = so_payload(this_obj); p && ctx)
        ctx->storage.remove_key((*p)->name ? text_utf8((*p)->name.as_wstr()) : std::string());
    return Value();
}

// The name is a template argument, so each stub becomes a native function of its own that can
// report which method was called.
template <Text Name>
Result<Value> so_stub(Activation& a, Object, std::span<const Value>) {
    stub_method(a, "SharedObject", Name.s);
    return Value();
}

Result<Value> so_constructor(Activation& a, Object this_obj, std::span<const Value>) {
    // A fresh payload has no name yet. Only getLocal gives it one, so an object a script
    // constructs directly is not tied to a stored file of its own.
    const auto data = a.gc().alloc<SharedObjectData>(SharedObjectData{});
    this_obj.set_native(a.gc(), NativeObject::with_handle(NativeObject::Kind::SharedObject, data.erase()));
    return Value::object(this_obj);
}

}  // namespace

namespace {

constexpr Member kMembers[] = {
    method("flush", so_flush, kSoHidden),           method("getSize", so_get_size, kSoHidden),
    method("clear", so_clear, kSoHidden),           method("connect", so_stub<"connect">, kSoHidden),
    method("send", so_stub<"send">, kSoHidden),     method("close", so_stub<"close">, kSoHidden),
    method("setFps", so_stub<"setFps">, kSoHidden),
};

// The static functions carry prototype objects of their own.
constexpr Member kStatics[] = {
    method_with_prototype("getLocal", so_get_local, 0),
    method_with_prototype("getRemote", so_stub<"getRemote">, 0),
    method_with_prototype("deleteAll", so_stub<"deleteAll">, attr::DONT_ENUM),
    method_with_prototype("getDiskUsage", so_stub<"getDiskUsage">, attr::DONT_ENUM),
};

}  // namespace

constexpr ClassBinding binding{.name = "SharedObject",
                               .call = so_constructor,
                               .construct = so_constructor,
                               .prototype = kMembers,
                               .statics = kStatics};

}  // namespace pennon_core::avm1::globals::shared_object
