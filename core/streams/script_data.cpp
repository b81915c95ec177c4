// Script-data tags as calls on the stream's script object (ActionScript 1/2)
// or client (ActionScript 3), their values turned into script values.
#include <string>

#include "base/log.hpp"
#include "base/panic.hpp"
#include "core/player/update_context.hpp"
#include "core/seams/script_seams.hpp"
#include "core/streams/net_stream.hpp"
#include "core/streams/stream_internal.hpp"

namespace pennon_streams {

using flv_reader::script::Value;
using pennon_core::ScriptValue;
using pennon_core::UpdateContext;

namespace {

// Turns one parsed script-data tag into one script call: the tag's name becomes the method name
// and its value the single argument. handle_script_data picks the machine from the stream's script
// object, and ValueBuilder walks the value recursively, building objects through that machine's
// own calls. Parts that cannot be built become undefined, so one bad member does not lose the
// rest.
constexpr const char* kScriptTarget = "pennon_core::streams";

std::string text_of(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size());
    // Lenient UTF-8: a bad sequence becomes U+FFFD.
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::uint8_t b = bytes[i];
        // The lead byte's high bits give the sequence length, 0 meaning it cannot start one. For
        // 0xE2, shifting right by 4 gives 14, so three bytes are expected.
        std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        bool ok = n != 0 && i + n <= bytes.size();
        for (std::size_t k = 1; ok && k < n; ++k) ok = (bytes[i + k] & 0xC0) == 0x80;
        // 0xC0 and 0xC1 could only spell ASCII in two bytes, an overlong form UTF-8 forbids.
        if (ok && n == 2 && b < 0xC2) ok = false;
        if (ok) {
            out.append(reinterpret_cast<const char*>(bytes.data() + i), n);
            i += n;
        } else {
            out += "\xEF\xBF\xBD";
            // Only one byte is skipped, so decoding picks up again at the next valid start: E2 82
            // 41 yields two U+FFFD and then "A".
            ++i;
        }
    }
    return out;
}

// The two machines build objects their own ways.
class ValueBuilder {
public:
    ValueBuilder(UpdateContext& ctx, bool avm2) : ctx_(ctx), avm2_(avm2) {}

    ScriptValue convert(const Value& v) {
        // Overload resolution on the held alternative picks the conversion; containers come back
        // through convert for their members.
        return std::visit([&](const auto& x) { return convert_kind(x); }, v.kind);
    }

private:
    ScriptValue convert_kind(const Value::Number& n) { return n.value; }
    ScriptValue convert_kind(const Value::Boolean& b) { return b.value; }
    ScriptValue convert_kind(const Value::String& s) { return text_of(s.value); }
    ScriptValue convert_kind(const Value::LongString& s) { return text_of(s.value); }
    ScriptValue convert_kind(const Value::MovieClip& s) { return text_of(s.value); }
    ScriptValue convert_kind(const Value::Null&) { return pennon_core::Null{}; }
    ScriptValue convert_kind(const Value::Undefined&) { return pennon_core::Undefined{}; }
    // References are not followed to the object they point at.
    ScriptValue convert_kind(const Value::Reference&) { return pennon_core::Undefined{}; }
    ScriptValue convert_kind(const Value::Object& o) { return object_of(o.variables); }
    // An ECMA array has named members, so it is built as a plain object and gets no length.
    ScriptValue convert_kind(const Value::EcmaArray& o) { return object_of(o.variables); }
    ScriptValue convert_kind(const Value::StrictArray& a) {
        auto array = make(true);
        if (!array) return pennon_core::Undefined{};
        // Elements are set under their decimal index as a property name: "0", "1" and so on.
        for (std::size_t i = 0; i < a.values.size(); ++i) set(*array, std::to_string(i), convert(a.values[i]));
        // Only the ActionScript 1/2 object is given its length by hand; an ActionScript 3 Array
        // updates its own as indices are set.
        if (!avm2_) set(*array, "length", static_cast<double>(a.values.size()));
        return *array;
    }
    ScriptValue convert_kind(const Value::Date& d) {
        const ScriptValue ms = d.unix_time;
        auto made = avm2_ ? ctx_.avm2.construct(ctx_, "Date", std::span<const ScriptValue>(&ms, 1))
                          : ctx_.avm1.construct(ctx_, "Date", std::span<const ScriptValue>(&ms, 1));
        // Both an empty result and a failed construction fall through to undefined.
        if (made && *made) return **made;
        return pennon_core::Undefined{};
    }

    ScriptValue object_of(const std::vector<flv_reader::script::Variable>& variables) {
        auto object = make(false);
        if (!object) return pennon_core::Undefined{};
        // Members are set in file order, so for a repeated name the later value is written last.
        for (const auto& v : variables) set(*object, text_of(v.name), convert(v.data));
        return *object;
    }
    std::optional<pennon_gc::GcErased> make(bool array) {
        if (!avm2_) return ctx_.avm1.new_object(ctx_, array);
        auto made = ctx_.avm2.construct(ctx_, array ? "Array" : "Object", {});
        // Three things must hold: a result came back, it is not an error, and it is an object.
        // Otherwise callers see nullopt.
        if (made && *made)
            if (const auto* o = std::get_if<pennon_gc::GcErased>(&**made)) return *o;
        return std::nullopt;
    }
    void set(pennon_gc::GcErased object, const std::string& name, ScriptValue value) {
        // A refused property is ignored and the remaining ones are still set.
        if (avm2_) (void)ctx_.avm2.set_public_property(ctx_, object, name, value);
        else ctx_.avm1.define_value(ctx_, object, name, std::move(value));
    }

    // Held by reference, so a builder must not outlive the update it was made in.
    UpdateContext& ctx_;
    bool avm2_;
};

}  // namespace

void handle_script_data(UpdateContext& ctx, NetStream stream, std::string_view raw_name, const Value& value) {
    const auto target = stream->script_object;
    if (!target) return;
    // The name comes raw from the file and gets the same lenient decoding as the values.
    const std::string name =
        text_of(std::span(reinterpret_cast<const std::uint8_t*>(raw_name.data()), raw_name.size()));
    if (!target->avm2) {
        const ScriptValue arg = ValueBuilder(ctx, false).convert(value);
        auto called = ctx.avm1.call_method(ctx, target->object, name, std::span<const ScriptValue>(&arg, 1));
        if (called && !*called)
            PENNON_ERROR(kScriptTarget, "Got error when dispatching AVM1 {} script data handler from NetStream: {}",
                         name, called->error().message);
        return;
    }
    // set_as3_object sets the client along with the avm2 flag, so a missing one means that a
    // stream was set up some other way.
    if (!stream->as3_client) pennon::panic("An ActionScript 3 NetStream has no client");
    // Checked before the conversion, so nothing is built or called when the globals are not
    // available.
    if (!ctx.avm2.set_up_globals(ctx)) return;
    const ScriptValue arg = ValueBuilder(ctx, true).convert(value);
    // A client without the method, or one that throws, is no one's business.
    (void)ctx.avm2.call_method(ctx, *stream->as3_client, name, std::span<const ScriptValue>(&arg, 1));
}

}  // namespace pennon_streams
