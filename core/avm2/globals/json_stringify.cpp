// JSON.stringify: the replacer and space checks, toJSON and the replacer at
// every level, and the writer, which appends runs of plain units to one
// growable string (past the longest string: #1000).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "core/avm2/array_object.hpp"
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/dynamic_key.hpp"
#include "core/avm2/globals/json.hpp"
#include "core/avm2/globals/reg_exp.hpp"
#include "core/avm2/number_format.hpp"
#include "core/avm2/property_map.hpp"
#include "core/avm2/run/machine.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/script_object.hpp"
#include "core/avm2/vector_object.hpp"
#include "core/avm2/vtable.hpp"
#include "memory/alloc_admission.hpp"

namespace pennon_core::avm2::globals {

namespace {

constexpr size_t kMaxOpen = 4'000;
// Output buffers from this size on ask memory admission before they grow.
constexpr uint64_t kWeighFrom = uint64_t{1} << 20;

Multiname public_name(Context& cx, AvmString s) {
    return Multiname::plain(Namespace::make_public(cx.mc(), cx.strings.common().empty(), cx.root_version),
                            cx.strings.intern(s));
}

// The units of a narrow text that are written escaped.
constexpr auto kEscaped = [] {
    std::array<bool, 256> t{};
    for (int u = 0; u < 0x20; ++u) t[u] = true;
    t['"'] = t['\\'] = true;
    return t;
}();

bool is_function(Value v) { return v.is_object() && v.as_object().kind == ObjectKind::FunctionObject; }

class Serializer {
public:
    Serializer(Avm2& m, Value replacer, std::optional<WString> indent)
        : m_(m),
          cx_(m.cx),
          replacer_(replacer),
          indent_(std::move(indent)),
          to_json_(public_name(cx_, AvmString::new_ascii_static(cx_.mc(), "toJSON"))),
          to_json_key_(DynamicKey::of_name(to_json_.name)) {}

    WString out;

    // toJSON of an object that has one, then the replacer function; the key
    // is made only when one of them runs.
    template <class Key>
    Result<Value> prepare(Key&& key, Value v) {
        const bool to_json = v.is_object() && has_to_json(v);
        if (!to_json && !is_function(replacer_)) return v;
        const AvmString k = key();
        if (to_json) {
            const Value arg[] = {Value::string(k)};
            auto r = call_property_value(m_, v, to_json_, arg, false);
            if (!r) return r;
            v = *r;
        }
        if (is_function(replacer_)) {
            const Value args[] = {Value::string(k), v};
            auto r = call_value(m_, replacer_, Value::null(), args);
            if (!r) return r;
            v = *r;
        }
        return v;
    }
    Result<Value> prepare(AvmString key, Value v) {
        return prepare([&] { return key; }, v);
    }

    Result<void> value(Value v) {
        switch (v.kind()) {
            case Value::Kind::Undefined:
            case Value::Kind::Null: return add_ascii("null");
            case Value::Kind::Bool: return add_ascii(coerce_to_boolean(v) ? "true" : "false");
            // Numbers are written in place, with no string made for them.
            case Value::Kind::Integer: {
                if (uint8_t* at = room(16)) [[likely]] {
                    wrote(at + number_format::format_int(v.as_integer(), reinterpret_cast<char*>(at)));
                    return {};
                }
                char buf[16];
                return add_ascii(std::string_view(buf, number_format::format_int(v.as_integer(), buf)));
            }
            case Value::Kind::Number: {
                const double d = v.as_number();
                if (!std::isfinite(d)) return add_ascii("null");
                if (d == 0) return add_ascii("0");
                if (uint8_t* at = room(40)) [[likely]] {
                    wrote(at + number_format::format_number(d, reinterpret_cast<char*>(at)));
                    return {};
                }
                char buf[40];
                return add_ascii(std::string_view(buf, number_format::format_number(d, buf)));
            }
            case Value::Kind::String: return string(v.as_string().as_wstr());
            default: break;
        }
        const Object o = v.as_object();
        if (std::any_of(open_.begin(), open_.end(), [&](Object x) { return x == o; }))
            return fail(type_error(1129, {}));
        if (open_.size() >= kMaxOpen || (m_.stack_check && m_.stack_check->below_hard_line()))
            return fail(Error::make(ErrorClass::StackOverflowError, 1023, {}));
        if (o.kind == ObjectKind::FunctionObject) return add_ascii("null");
        open_.push_back(o);
        auto r = o.kind == ObjectKind::ArrayObject || o.kind == ObjectKind::VectorObject ? array(o) : object(o);
        if (!r) return r;
        open_.pop_back();
        return {};
    }

private:
    // Whether the object or its prototypes have a public toJSON. Traits never
    // change, so their half is looked up once per vtable; the dynamic half is
    // probed every time, since a toJSON or the replacer may add one.
    bool has_to_json(Value v) {
        const Object o = v.as_object();
        if (const VTable vt = o.ptr->vtable)
            if (has_to_json_trait(vt)) return true;
        for (std::optional<Object> p = o; p; p = p->ptr->proto)
            if (p->ptr->values.borrow()->contains_key(to_json_key_)) return true;
        return false;
    }

    // Objects and arrays alternate: a few vtables are remembered, replaced
    // in turn.
    bool has_to_json_trait(VTable vt) {
        for (const TraitMemo& m : trait_memo_)
            if (m.vtable == vt.get()) return m.has;
        TraitMemo& m = trait_memo_[trait_cursor_++ % trait_memo_.size()];
        m = {vt.get(), get_trait_static(cx_.mc(), vt, to_json_).has_value()};
        return m.has;
    }

    Result<void> too_long() { return fail(Error::make(ErrorClass::Error, 1000, {})); }

    // Growth of the output asks memory admission at each doubling from
    // 1 MiB on: the whole text is built within one call, where nothing is
    // freed. Once refused, every later growth fails too.
    bool admits_growth(uint64_t more, bool wide) {
        if (refused_) [[unlikely]]
            return false;
        const uint64_t needed = uint64_t{out.len()} + more;
        const bool widens = wide && !out.is_wide();
        if ((needed <= out.capacity() && !widens) || needed > WStr::MAX_LEN) return true;
        const uint64_t bytes = uint64_t{WString::grown_capacity(out.capacity(), needed)} << (wide ? 1 : 0);
        if (bytes < kWeighFrom || bytes <= weighed_) return true;
        // Each growth asks for the part it adds (the block it leaves is
        // freed); a refusal drops the output and hands back what it had.
        namespace admission = pennon_memory::alloc_admission;
        refused_ = !admission::admits_weighed(bytes - weighed_, admission::Kind::Needed, "the text of JSON.stringify");
        if (refused_) {
            admission::note_freed(weighed_);
            weighed_ = 0;
            return false;
        }
        weighed_ = bytes;
        return true;
    }

    // Room for `n` more narrow units at the end of the output, or null when
    // the output is wide or the units would pass the longest string: the
    // caller then takes the checked path, which fails at the same unit.
    uint8_t* room(uint32_t n) {
        const uint32_t len = out.len();
        if (out.is_wide()) [[unlikely]]
            return nullptr;
        if (n > out.capacity() - len) [[unlikely]] {
            if (uint64_t{len} + n > WStr::MAX_LEN || !admits_growth(n, false)) return nullptr;
            out.reserve(n);
        }
        return out.bytes_mut() + len;
    }
    void wrote(uint8_t* end) { out.set_len(static_cast<uint32_t>(end - out.bytes_mut())); }

    // Copies narrow units that need no escape, as far as the first that
    // does; whether there was none. Names and most values are short: one
    // pass copies while it checks.
    static bool copy_plain(uint8_t* to, const uint8_t* from, uint32_t n) {
        for (uint32_t i = 0; i < n; ++i) {
            const uint8_t u = from[i];
            if (kEscaped[u]) return false;
            to[i] = u;
        }
        return true;
    }

    Result<void> add(WStr s) {
        if (!s.is_wide())
            if (uint8_t* at = room(s.len())) [[likely]] {
                std::memcpy(at, s.bytes_ptr(), s.len());
                wrote(at + s.len());
                return {};
            }
        if (static_cast<uint64_t>(out.len()) + s.len() > WStr::MAX_LEN) return too_long();
        if (!admits_growth(s.len(), out.is_wide() || s.is_wide())) return too_long();
        out.push_str(s);
        return {};
    }
    Result<void> add_ascii(std::string_view s) { return add(WStr::from_latin1(s)); }
    Result<void> unit(uint16_t u) {
        if (u < 0x100)
            if (uint8_t* at = room(1)) [[likely]] {
                *at = static_cast<uint8_t>(u);
                wrote(at + 1);
                return {};
            }
        if (out.len() + 1ull > WStr::MAX_LEN) return too_long();
        if (!admits_growth(1, out.is_wide() || u >= 0x100)) return too_long();
        out.push(u);
        return {};
    }

    Result<void> new_line(size_t count) {
        if (!indent_) return {};
        if (auto r = unit('\n'); !r) return r;
        for (size_t i = 0; i < count; ++i)
            if (auto r = add(indent_->as_wstr()); !r) return r;
        return {};
    }

    // A unit below 0x20, '"' or '\\' escaped: the short form where JSON
    // has one, else \u00XX.
    Result<void> escape(uint16_t u) {
        switch (u) {
            case 0x08: return add_ascii("\\b");
            case 0x09: return add_ascii("\\t");
            case 0x0A: return add_ascii("\\n");
            case 0x0C: return add_ascii("\\f");
            case 0x0D: return add_ascii("\\r");
            case 0x22: return add_ascii("\\\"");
            case 0x5C: return add_ascii("\\\\");
            default: break;
        }
        static constexpr char kDigits[] = "0123456789abcdef";
        const char hex[] = {'\\', 'u', '0', '0', kDigits[u >> 4], kDigits[u & 15]};
        return add_ascii(std::string_view(hex, sizeof hex));
    }

    // A narrow text has no surrogates: only the units below 0x20, '"' and
    // '\\' need escapes, and the runs between them go out whole.
    Result<void> narrow_string(WStr s) {
        const uint8_t* p = s.bytes_ptr();
        const uint32_t n = s.len();
        if (uint8_t* at = room(n + 2)) [[likely]]
            if (copy_plain(at + 1, p, n)) {
                at[0] = at[n + 1] = '"';
                wrote(at + n + 2);
                return {};
            }
        uint32_t first = 0;
        while (first < n && !kEscaped[p[first]]) ++first;
        if (auto r = unit('"'); !r) return r;
        uint32_t run = 0;
        for (uint32_t i = first; i < n; ++i) {
            const uint8_t u = p[i];
            if (!kEscaped[u]) [[likely]]
                continue;
            if (i > run)
                if (auto r = add(s.slice(run, i)); !r) return r;
            run = i + 1;
            if (auto r = escape(u); !r) return r;
        }
        if (n > run)
            if (auto r = add(s.slice(run, n)); !r) return r;
        return unit('"');
    }

    Result<void> string(WStr s) {
        if (!s.is_wide()) return narrow_string(s);
        if (auto r = unit('"'); !r) return r;
        uint32_t run = 0;
        const auto flush = [&](uint32_t i) -> Result<void> {
            if (i > run)
                if (auto r = add(s.slice(run, i)); !r) return r;
            return {};
        };
        for (uint32_t i = 0; i < s.len(); ++i) {
            const uint16_t u = s.at(i);
            if (u < 0x20 || u == '"' || u == '\\') {
                if (auto r = flush(i); !r) return r;
                if (auto r = escape(u); !r) return r;
                run = i + 1;
                continue;
            }
            if (u >= 0xD800 && u <= 0xDFFF) {
                if (u <= 0xDBFF && i + 1 < s.len() && s.at(i + 1) >= 0xDC00 && s.at(i + 1) <= 0xDFFF) {
                    ++i;
                    continue;
                }
                if (auto r = flush(i); !r) return r;
                if (auto r = unit(0xFFFD); !r) return r;
                run = i + 1;
            }
        }
        if (auto r = flush(s.len()); !r) return r;
        return unit('"');
    }

    // The objects of a long array lie apart and are each first read when
    // written: the record two elements ahead and the table of the next one
    // (whose record was asked for one element ago) are fetched early.
    static void fetch_ahead(Object array, uint64_t i, uint64_t n) {
        const auto at = [&](uint64_t k) -> std::optional<Object> {
            if (k >= n) return std::nullopt;
            auto e = array_get_index_property(array, static_cast<uint32_t>(k));
            if (!e || !e->is_object()) return std::nullopt;
            return e->as_object();
        };
        if (auto o = at(i + 2)) {
            const auto* rec = reinterpret_cast<const char*>(o->ptr.get());
            __builtin_prefetch(rec);
            __builtin_prefetch(rec + 64);
        }
        if (auto o = at(i + 1)) {
            const auto values = o->ptr->values.borrow();
            if (values->length() == 0) return;
            const auto* table = reinterpret_cast<const char*>(&values->slot(0));
            const size_t bytes = std::min<size_t>(values->length() * sizeof(DynamicValues::Slot), 1024);
            for (size_t b = 0; b < bytes; b += 64) __builtin_prefetch(table + b);
        }
    }

    Result<void> array(Object o) {
        if (auto r = unit('['); !r) return r;
        const bool is_vector = o.kind == ObjectKind::VectorObject;
        const uint64_t n =
            is_vector ? vector_data(o).vector.borrow()->length() : array_data(o).array.borrow()->length();
        const size_t depth = open_.size();
        for (uint64_t i = 0; i < n; ++i) {
            if (auto r = m_.time_check(); !r) return r;
            const auto key = [&] { return AvmString::make(cx_.mc(), WString::from_utf8(std::to_string(i))); };
            Value v;
            if (is_vector) {
                const auto& vs = *vector_data(o).vector.borrow();
                if (i >= vs.length()) {
                    const WString a = WString::from_utf8(std::to_string(i)),
                                  b = WString::from_utf8(std::to_string(vs.length()));
                    return fail(Error::make(ErrorClass::RangeError, 1125, {a.as_wstr(), b.as_wstr()}));
                }
                v = vs.storage[i];
            } else {
                fetch_ahead(o, i, n);
                if (auto e = array_get_index_property(o, static_cast<uint32_t>(i))) {
                    v = *e;
                } else {
                    auto got = PENNON_TRY(get_property_value(m_, Value::object(o), public_name(cx_, key())));
                    v = got;
                }
            }
            auto p = PENNON_TRY(prepare(key, v));
            if (i > 0)
                if (auto r = unit(','); !r) return r;
            if (auto r = new_line(depth); !r) return r;
            if (auto r = value(p); !r) return r;
        }
        if (n > 0)
            if (auto r = new_line(depth - 1); !r) return r;
        return unit(']');
    }

    // A member's name and the colon (and the space of an indent).
    Result<void> key(WStr name) {
        const uint32_t n = name.len();
        if (!name.is_wide()) {
            if (uint8_t* at = room(n + 4)) [[likely]]
                if (copy_plain(at + 1, name.bytes_ptr(), n)) {
                    at[0] = at[n + 1] = '"';
                    at[n + 2] = ':';
                    at[n + 3] = ' ';
                    wrote(at + n + (indent_ ? 4 : 3));
                    return {};
                }
        }
        if (auto r = string(name); !r) return r;
        if (auto r = unit(':'); !r) return r;
        if (indent_)
            if (auto r = unit(' '); !r) return r;
        return {};
    }

    Result<void> member(bool& first, size_t depth, AvmString name, Value v) {
        if (v.is_undefined() || is_function(v)) return {};
        if (!first)
            if (auto r = unit(','); !r) return r;
        first = false;
        if (auto r = new_line(depth); !r) return r;
        if (auto r = key(name.as_wstr()); !r) return r;
        return value(v);
    }

    // The enumerant at `i` by its name, as a for-in loop reads it.
    template <class One>
    Result<void> enumerant(Object o, uint32_t i, One& one) {
        const Value name = get_enumerant_name(o, i);
        if (name.is_null()) return {};
        auto s = PENNON_TRY(to_string_full(m_, name));
        auto v = PENNON_TRY(get_enumerant_value(cx_, o, i));
        return one(s, v);
    }

    Result<void> object(Object o) {
        if (auto r = unit('{'); !r) return r;
        bool first = true;
        const size_t depth = open_.size();
        const Value self = Value::object(o);
        const auto one = [&](AvmString name, Value v) -> Result<void> {
            auto p = PENNON_TRY(prepare(name, v));
            return member(first, depth, name, p);
        };
        if (replacer_.is_object() && replacer_.as_object().kind == ObjectKind::ArrayObject) {
            const Object list = replacer_.as_object();
            const uint64_t n = array_data(list).array.borrow()->length();
            std::vector<AvmString> names;
            std::unordered_set<AvmString, PropertyMapHash> seen;
            for (uint64_t i = 0; i < n; ++i) {
                // The list is read again for every object: a long one counts
                // toward the time limit.
                if (auto r = m_.time_check(); !r) return r;
                const AvmString idx = AvmString::make(cx_.mc(), WString::from_utf8(std::to_string(i)));
                auto e = PENNON_TRY(get_property_value(m_, replacer_, public_name(cx_, idx)));
                auto s = PENNON_TRY(to_string_full(m_, e));
                if (seen.insert(s).second) names.push_back(s);
            }
            for (const AvmString& name : names) {
                auto v = get_property_value(m_, self, public_name(cx_, name));
                if (!v) {
                    if (v.error().state() != Error::State::Raised || v.error().code() != 1069)
                        return fail(std::move(v.error()));
                    v = Value::undefined();
                }
                if (auto r = one(name, *v); !r) return r;
            }
        } else {
            std::vector<std::pair<AvmString, Value>> collected;
            bool traits = false;
            if (const VTable vt = o.ptr->vtable) {
                if (vt.get() != props_vtable_) {
                    props_ = public_properties(cx_.mc(), vt);
                    props_vtable_ = vt.get();
                }
                traits = !props_.empty();
                // Getters run before any member is written, so no object
                // written in between replaces the list.
                if (traits) {
                    for (const PublicProperty& p : props_)
                        if (p.prop.kind == Property::Kind::Slot || p.prop.kind == Property::Kind::ConstSlot)
                            collected.emplace_back(p.name, o.ptr->slots[p.prop.id]);
                    for (const PublicProperty& p : props_)
                        if (p.prop.kind == Property::Kind::Virtual && p.prop.get) {
                            auto v = PENNON_TRY(call_method_disp(m_, self, *p.prop.get, {}));
                            collected.emplace_back(p.name, v);
                        }
                }
            }
            for (const auto& [name, v] : collected)
                if (auto r = one(name, v); !r) return r;
            if (o.kind == ObjectKind::ScriptObject && !traits) {
                // A plain object without public traits: its table is walked
                // in place, in the order of get_next_enumerant, read again
                // after each member since a toJSON or the replacer may change
                // it. A property named by a string reads as its own slot's
                // value, without a lookup by name.
                for (uint32_t next = 0;;) {
                    std::optional<std::pair<AvmString, Value>> own;
                    {
                        const auto values = o.ptr->values.borrow();
                        const uint32_t n = static_cast<uint32_t>(values->length());
                        while (next < n && !(values->slot(next).state == DynamicValues::State::Live &&
                                             values->slot(next).enumerable))
                            ++next;
                        if (next == n) break;
                        const auto& slot = values->slot(next);
                        if (slot.key.kind() == DynamicKey::Kind::String) own.emplace(slot.key.as_string(), slot.value);
                    }
                    const uint32_t i = ++next;
                    if (auto r = m_.time_check(); !r) return r;
                    if (own) {
                        if (auto r = one(own->first, own->second); !r) return r;
                        continue;
                    }
                    if (auto r = enumerant(o, i, one); !r) return r;
                }
            } else {
                for (uint32_t i = get_next_enumerant(o, 0); i != 0; i = get_next_enumerant(o, i)) {
                    if (auto r = m_.time_check(); !r) return r;
                    if (auto r = enumerant(o, i, one); !r) return r;
                }
            }
        }
        if (!first)
            if (auto r = new_line(depth - 1); !r) return r;
        return unit('}');
    }

    Avm2& m_;
    Context& cx_;
    Value replacer_;
    std::optional<WString> indent_;
    std::vector<Object> open_;
    struct TraitMemo {
        const void* vtable = nullptr;
        bool has = false;
    };
    std::array<TraitMemo, 4> trait_memo_{};
    uint32_t trait_cursor_ = 0;
    // The output bytes memory admission has allowed so far, and its refusal.
    uint64_t weighed_ = 0;
    bool refused_ = false;
    // The public properties of the last vtable an object was written with.
    const void* props_vtable_ = nullptr;
    std::vector<PublicProperty> props_;
    Multiname to_json_;
    DynamicKey to_json_key_;
};

Result<Value> stringify(Context& cx, Value, std::span<const Value> args) {
    Avm2& m = *cx.machine;
    const Value value = args.empty() ? Value::null() : args[0];
    const Value replacer = args.size() > 1 ? args[1] : Value::null();
    const Value space = args.size() > 2 ? args[2] : Value::null();
    const bool list = replacer.is_object() && replacer.as_object().kind == ObjectKind::ArrayObject;
    if (!replacer.is_null() && !is_function(replacer) && !list) return fail(type_error(1131, {}));
    std::optional<WString> indent;
    if (space.is_string()) {
        const WStr s = space.as_string().as_wstr();
        if (!s.is_empty()) indent = WString::from_utf8(to_utf8_lossy(s.slice(0, std::min<uint32_t>(s.len(), 10))));
    } else if (space.is_numeric()) {
        const double d = space.numeric();
        const int n = std::isnan(d) ? 0 : static_cast<int>(std::clamp(d, 0.0, 10.0));
        if (n > 0) indent = WString::from_utf8(std::string(static_cast<size_t>(n), ' '));
    }
    Serializer w(m, replacer, std::move(indent));
    const AvmString empty = cx.strings.common().empty();
    auto root = w.prepare(empty, value);
    if (!root) return root;
    if (is_function(*root)) return Value::null();
    PENNON_TRY_VOID(w.value(*root));
    return Value::string(AvmString::make(cx.mc(), std::move(w.out)));
}

}  // namespace

NativeMethod json_stringify() noexcept { return &stringify; }
}  // namespace pennon_core::avm2::globals

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace globals;
const NativeMethod JSON::stringify = &pennon_core::avm2::globals::stringify;
}  // namespace pennon_core::avm2::natives
