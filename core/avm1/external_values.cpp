/*
 * Converts values between AVM1 and the external interface by recursion over arrays and objects, in
 * both directions. Going out, one converter object carries the set of objects now being walked,
 * and an error from a property read or from the step count ends the walk and reaches the caller.
 * Coming in, a visitor builds new AVM1 objects and arrays and has no error path. Both directions
 * make the same stack test before they go a level deeper.
 */
#include "core/avm1/external_values.hpp"

#include <unordered_set>

#include "core/avm1/activation.hpp"
#include "core/avm1/error.hpp"
#include "core/avm1/global_env.hpp"
#include "core/avm1/object.hpp"
#include "core/avm1/runtime.hpp"
#include "core/scripting/stack_guard.hpp"
#include "wstr/utf8.hpp"

namespace pennon_core::external {

using avm1::Activation;
using avm1::AvmString;
using pennon_wstr::WStr;

namespace {

bool too_deep() { return stack_guard::below_soft_line(stack_guard::position()); }

std::string utf8(AvmString s) { return pennon_wstr::WStrToUtf8(s.as_wstr()).to_utf8_lossy().into_string(); }

class FromAvm1 {
public:
    explicit FromAvm1(Activation& a) : a_(a) {}

    // Scalars map one to one, while a movie clip goes out as Null without a look at its
    // properties. Only objects get past the switch, and only they touch the path.
    avm1::Result<Value> convert(avm1::Value v) {
        using K = avm1::Value::Kind;
        switch (v.kind()) {
            case K::Undefined: return Value{Undefined{}};
            case K::Null:
            case K::MovieClip: return Value{Null{}};
            case K::Bool: return Value{v.get_bool()};
            case K::Number: return Value{v.get_number()};
            case K::String: return Value{utf8(v.get_string())};
            case K::Object: break;
        }
        const avm1::Object o = v.get_object();
        const void* key = o.ptr().get();
        // The insert both marks the object as being walked and fails if it is on the path already.
        // With `a.self = a` the outer call inserts `a` and the inner one finds it, which gives
        // {self: null}. The stack test stands first, so a refused object is not left in the set.
        if (too_deep() || !path_.insert(key).second) return Value{Null{}};
        auto out = o.is_array() ? list(o) : object(o);
        // Runs on failure too, as the error waits in `out`. An object that two siblings share is
        // therefore converted in full twice; only a cycle gives Null.
        path_.erase(key);
        return out;
    }

private:
    avm1::Result<Value> list(avm1::Object o) {
        auto length = PENNON_TRY(o.length(a_));
        List items;
        // A zero or negative length runs no turn and gives an empty list.
        for (std::int32_t i = 0; i < length; ++i) {
            PENNON_TRY_VOID(a_.context().count_steps(1));
            // On a false answer the items gathered so far are dropped and the whole array becomes
            // Null, not a shortened list.
            if (!reserve_next(items)) return Value{Null{}};
            auto item = convert(o.get_element(a_, i));
            if (!item) return item;
            items.push_back(std::move(*item));
        }
        return Value{std::move(items)};
    }

    avm1::Result<Value> object(avm1::Object o) {
        Object entries;
        for (const AvmString& key : o.get_keys(a_, false)) {
            PENNON_TRY_VOID(a_.context().count_steps(1));
            auto read = PENNON_TRY(o.get(key, a_));
            auto item = convert(read);
            if (!item) return item;
            // Keys are compared after the conversion to UTF-8, which is lossy: names that come out
            // as the same text share one entry, and the later value wins.
            entries.insert_or_assign(utf8(key), std::move(*item));
        }
        return Value{std::move(entries)};
    }

    Activation& a_;
    // The objects on the path from the top to the one being converted.
    std::unordered_set<const void*> path_;
};

// Blank by the whitespace rule of text trimming.
bool blank(std::string_view s) {
    // Decoded first because the test is on characters, not bytes: U+00A0 takes two bytes in UTF-8.
    // An empty text runs no turn and counts as blank.
    auto text = pennon_wstr::WString::from_utf8(s);
    for (auto c : text.as_wstr()) {
        const bool space = c == 0x20 || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
                           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
                           c == 0x3000;
        if (!space) return false;
    }
    return true;
}

// With a run-time at hand the prototype comes from the environment of the SWF version; without one
// it is read as `Object.prototype` from the global object, and a missing link on that way gives
// none.
std::optional<avm1::Value> object_proto(Activation& a) {
    if (a.avm1) return avm1::Value::object(a.avm1->env_for(a.swf_version()).object_proto);
    auto global = a.host().global_object(a.swf_version());
    if (!global) return std::nullopt;
    auto ctor = global->get_data(WStr::from_latin1("Object"), a.swf_version());
    if (!ctor || !ctor->is_object()) return std::nullopt;
    return ctor->get_object().get_data(WStr::from_latin1("prototype"), a.swf_version());
}

avm1::Value into(const Value& value, Activation& a) {
    return std::visit(
        [&](const auto& v) -> avm1::Value {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, Undefined>) return avm1::Value::undefined();
            else if constexpr (std::is_same_v<T, Null>) return avm1::Value::null();
            else if constexpr (std::is_same_v<T, bool>) return avm1::Value::boolean(v);
            else if constexpr (std::is_same_v<T, double>) return avm1::Value::number(v);
            else if constexpr (std::is_same_v<T, std::string>) {
                // This is the text "null", not the null value: three spaces turn into it in SWF 8
                // and stay three spaces in SWF 9.
                if (a.swf_version() <= 8 && blank(v))
                    return avm1::Value::string(AvmString::new_ascii_static(a.gc(), "null"));
                return avm1::Value::string(AvmString::new_utf8(a.gc(), v));
            } else if constexpr (std::is_same_v<T, Object>) {
                // No path is kept in this direction; depth alone bounds the recursion.
                if (too_deep()) return avm1::Value::null();
                const avm1::Object o = avm1::Object::new_plain(a.gc(), object_proto(a));
                // The result of each set is dropped, so a failed one does not stop the entries
                // after it.
                for (const auto& [key, item] : v) (void)o.set(AvmString::new_utf8(a.gc(), key), into(item, a), a);
                return avm1::Value::object(o);
            } else {
                // The branch without a type test is the list's; a further type in the variant
                // would land here too.
                if (too_deep()) return avm1::Value::null();
                std::vector<avm1::Value> items;
                items.reserve(v.size());
                for (const auto& item : v) items.push_back(into(item, a));
                const avm1::Object array = avm1::make_array(a, items);
                array.set_attributes(a.gc(), WStr::from_latin1("length"),
                                     avm1::attr::DONT_ENUM | avm1::attr::DONT_DELETE, 0);
                return avm1::Value::object(array);
            }
        },
        value.v);
}

}  // namespace

// Each call has a converter of its own, so the path starts empty.
avm1::Result<Value> from_avm1(Activation& activation, avm1::Value value) { return FromAvm1(activation).convert(value); }

avm1::Value into_avm1(const Value& value, Activation& activation) { return into(value, activation); }

}  // namespace pennon_core::external
