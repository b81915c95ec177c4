/*
 * Converts script values into the host's value type and back by walking them recursively. Outward,
 * FromAvm2::convert handles simple values itself and passes arrays to list and plain objects to
 * object, both of which call convert again for what they hold. Its path_ set stops cycles and the
 * stack guard stops deep nesting. The way back, into, has the stack guard only. Outward conversion
 * can fail with a script error, while the way back has no error result and puts null where it
 * cannot build an object.
 */
#include "core/avm2/flash/external/external_values.hpp"

#include <unordered_set>

#include "base/log.hpp"
#include "core/avm2/array_object.hpp"
#include "core/avm2/run/machine.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/script_object.hpp"
#include "core/scripting/stack_guard.hpp"
#include "wstr/utf8.hpp"

namespace pennon_core::external {

namespace {

constexpr const char* kExternalValuesTarget = "pennon_core::external";

using avm2::Avm2;
using avm2::AvmString;
using avm2::ObjectKind;

// Measures the native stack and not a count of levels, so the depth that fits depends on how much
// stack the callers have already used.
bool too_deep() { return stack_guard::below_soft_line(stack_guard::position()); }

std::string external_utf8(AvmString s) { return pennon_wstr::WStrToUtf8(s.as_wstr()).to_utf8_lossy().into_string(); }

// Serves one conversion: path_ has to start out empty, and from_avm2 makes a new instance for each
// call.
class FromAvm2 {
public:
    explicit FromAvm2(Avm2& m) : m_(m) {}

    avm2::Result<Value> convert(avm2::Value v) {
        using K = avm2::Value::Kind;
        switch (v.kind()) {
            case K::Undefined: return Value{Undefined{}};
            case K::Null: return Value{Null{}};
            case K::Bool: return Value{v.as_bool()};
            case K::Number:
            // Integers and Numbers both become a double, so the host cannot tell int 3 from Number
            // 3.
            case K::Integer: return Value{v.numeric()};
            case K::String: return Value{external_utf8(v.as_string())};
            case K::Object: break;
        }
        const avm2::Object o = v.as_object();
        const bool array = o.kind == ObjectKind::ArrayObject;
        // Other objects, such as functions or instances of a script's own classes, become Null
        // with a warning, so one of them inside an array does not fail the whole call.
        if (!array && !plain(o)) {
            PENNON_WARN(kExternalValuesTarget, "from_avm2 needs to be implemented for Avm2Value::Object");
            return Value{Null{}};
        }
        const void* key = o.ptr.get();
        // Only ancestors count as met: in [a, a] both elements are converted, while a property of
        // `a` that refers to `a` becomes Null. The depth test comes first, so when it stops the
        // walk nothing has been inserted that would need erasing.
        if (too_deep() || !path_.insert(key).second) return Value{Null{}};
        auto out = array ? list(o) : object(o);
        // Runs for a failed conversion too, as the error is held in `out`. Without it a later
        // sibling holding the same object would be taken for a cycle.
        path_.erase(key);
        return out;
    }

private:
    // The class must be Object itself. An instance of a subclass is not plain, even if all it
    // holds is dynamic properties.
    bool plain(avm2::Object o) const {
        if (o.kind != ObjectKind::ScriptObject) return false;
        const auto object_class = m_.cx.system_classes.object;
        return object_class && o.ptr->instance_class == object_class->i_class;
    }

    avm2::Result<Value> list(avm2::Object o) {
        // The length is read once. Elements that script appends during the walk are left out, and
        // those it removes read as holes.
        const std::uint64_t length = avm2::array_data(o).array.borrow()->length();
        List items;
        for (std::uint64_t i = 0; i < length; ++i) {
            // Checked for each index because holes are walked too: a length of 4000000000 with a
            // single element would otherwise run on past the time limit.
            PENNON_TRY_VOID(m_.time_check());
            // Makes room before the element is converted, so that a lack of memory becomes script
            // Error 1000.
            if (!reserve_next(items)) return avm2::fail(avm2::Error::make(avm2::ErrorClass::Error, 1000, {}));
            // Read again each time: a nested conversion may run script that changes the array.
            const auto element = avm2::array_data(o).array.borrow()->get(i);
            // A hole is sent as Null to keep later elements at their index: [1, , 3] gives 1,
            // Null, 3.
            if (!element) {
                items.push_back(Value{Null{}});
                continue;
            }
            auto item = convert(*element);
            if (!item) return item;
            items.push_back(std::move(*item));
        }
        return Value{std::move(items)};
    }

    avm2::Result<Value> object(avm2::Object o) {
        Object entries;
        // Index 0 serves as both the starting point and the end mark, so real enumerants are
        // numbered from 1.
        for (std::uint32_t i = avm2::get_next_enumerant(o, 0); i != 0; i = avm2::get_next_enumerant(o, i)) {
            PENNON_TRY_VOID(m_.time_check());
            auto key = PENNON_TRY(avm2::to_string_full(m_, avm2::get_enumerant_name(o, i)));
            auto read = PENNON_TRY(avm2::get_enumerant_value(m_.cx, o, i));
            auto item = convert(read);
            if (!item) return item;
            // Names become UTF-8 text, so the key 5 arrives as "5". If two names end up as the
            // same text, the later one wins.
            entries.insert_or_assign(external_utf8(key), std::move(*item));
        }
        return Value{std::move(entries)};
    }

    Avm2& m_;
    // The objects on the path from the top to the one being converted.
    std::unordered_set<const void*> path_;
};

avm2::Value into(const Value& value, Avm2& m) {
    return std::visit(
        [&](const auto& v) -> avm2::Value {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, Undefined>) return avm2::Value::undefined();
            else if constexpr (std::is_same_v<T, Null>) return avm2::Value::null();
            else if constexpr (std::is_same_v<T, bool>) return avm2::Value::boolean(v);
            else if constexpr (std::is_same_v<T, double>) return avm2::Value::number(v);
            else if constexpr (std::is_same_v<T, std::string>)
                return avm2::Value::string(AvmString::new_utf8(m.cx.mc(), v));
            else if constexpr (std::is_same_v<T, Object>) {
                if (too_deep()) return avm2::Value::null();
                const auto cls = avm2::ClassObject{m.cx.system_classes.object};
                auto made = avm2::construct_class(m, cls, {});
                // An error from the constructor is dropped here, since this direction has no way
                // to report one.
                if (!made || !made->is_object()) return avm2::Value::null();
                for (const auto& [key, item] : v) {
                    const avm2::Value converted = into(item, m);
                    avm2::set_dynamic_property(m.cx.mc(), made->as_object(), AvmString::new_utf8(m.cx.mc(), key),
                                               converted);
                }
                return *made;
            } else {
                // This last branch takes whatever type the tests above did not name, which is
                // meant for lists. A further alternative in the variant needs its own branch
                // before it.
                if (too_deep()) return avm2::Value::null();
                std::vector<avm2::Value> items;
                items.reserve(v.size());
                for (const auto& item : v) items.push_back(into(item, m));
                return avm2::Value::object(avm2::new_array(m, std::move(items)));
            }
        },
        value.v);
}

}  // namespace

avm2::Result<Value> from_avm2(avm2::Avm2& m, avm2::Value value) { return FromAvm2(m).convert(value); }

avm2::Value into_avm2(const Value& value, avm2::Avm2& m) { return into(value, m); }

}  // namespace pennon_core::external
