// JSON.parse: the text read in its own width with an explicit container
// stack (deep nesting costs heap, not native stack), then the reviver walk.
#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <variant>
#include <vector>

#include "core/avm2/array_object.hpp"
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/class_object.hpp"
#include "core/avm2/globals/json.hpp"
#include "core/avm2/globals/json_log.hpp"
#include "core/avm2/number_parse.hpp"
#include "core/avm2/run/machine.hpp"
#include "core/avm2/run/native_args.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/script_object.hpp"

namespace pennon_core::avm2::globals {

namespace {

using json::Failure;

// The most containers that may be open at once. They live in a heap vector, so this limit can be
// far above the one for the reviver.
constexpr size_t kMaxDepth = 35'000;
// The reviver walk recurses on the native stack and needs a lower limit.
constexpr uint32_t kReviveDepth = 4'000;

Error syntax_error() { return Error::make(ErrorClass::SyntaxError, 1132, {}); }
Error stack_overflow() { return Error::make(ErrorClass::StackOverflowError, 1023, {}); }

bool ws(uint16_t u) { return u == ' ' || u == '\t' || u == '\n' || u == '\r'; }

// Keys of each parsed object in text order, for the reviver.
using KeyOrder = std::unordered_map<const void*, std::vector<AvmString>>;

// Reads tokens from units of one width, with `pos` as the shared cursor that parse_units also
// moves. The units are borrowed and must outlive the parser. cur() does no bounds check, so
// at_end() has to be asked first. Failures carry their own position, and after one the cursor is
// not used again.
template <class U>
class Parser {
public:
    Parser(Context& cx, std::span<const U> units) : cx_(cx), u_(units) {}

    size_t pos = 0;

    void skip_ws() {
        while (pos < u_.size() && ws(u_[pos])) ++pos;
    }
    bool at_end() const { return pos >= u_.size(); }
    uint16_t cur() const { return u_[pos]; }

    // A string literal from the opening quote at `pos`.
    std::variant<AvmString, Failure> string() {
        // Steps over the opening quote. The first pass only looks for the closing quote; a string
        // without escapes, control units or surrogates is then made straight from its range, with
        // no buffer.
        const size_t start = ++pos;
        size_t i = start;
        for (; i < u_.size(); ++i) {
            const uint16_t c = u_[i];
            if (c == '"') {
                pos = i + 1;
                return make(start, i);
            }
            if (c == '\\' || c < 0x20 || (sizeof(U) == 2 && c >= 0xD800 && c <= 0xDFFF)) break;
        }
        // The buffer starts wide only if the units already passed need it; those are copied first,
        // and the slow loop goes on from the unit that stopped the first pass.
        WString out = WString::with_capacity(i - start + 16, sizeof(U) == 2 && needs_wide(start, i));
        for (size_t k = start; k < i; ++k) out.push(u_[k]);
        for (; i < u_.size();) {
            const uint16_t c = u_[i];
            if (c == '"') {
                pos = i + 1;
                return AvmString::make(cx_.mc(), std::move(out));
            }
            if (c == '\\') {
                if (i + 1 >= u_.size()) return Failure{"bad escape", static_cast<uint32_t>(i)};
                const uint16_t e = u_[i + 1];
                uint16_t v = 0;
                switch (e) {
                    case '"': v = 0x22; break;
                    case '/': v = 0x2F; break;
                    case '\\': v = 0x5C; break;
                    case 'b': v = 0x08; break;
                    case 'f': v = 0x0C; break;
                    case 'n': v = 0x0A; break;
                    case 'r': v = 0x0D; break;
                    case 't': v = 0x09; break;
                    case 'u': {
                        // The four digits end at i + 5, which must lie inside the text. Errors in
                        // an escape are reported at its backslash.
                        if (i + 5 >= u_.size()) return Failure{"bad \\u escape", static_cast<uint32_t>(i)};
                        for (size_t k = i + 2; k < i + 6; ++k) {
                            const int d = hex(u_[k]);
                            if (d < 0) return Failure{"bad \\u escape", static_cast<uint32_t>(i)};
                            // Each digit shifts the value by four bits: 00e9 runs through 0, 0, 14
                            // and 233.
                            v = static_cast<uint16_t>(v * 16 + d);
                        }
                        // The value goes in as written, so an escaped surrogate half is kept even
                        // when it has no partner, unlike a raw half below.
                        out.push(v);
                        i += 6;
                        // Goes on with the outer loop, past the push and the two-unit step that
                        // serve the short escapes.
                        continue;
                    }
                    default: return Failure{"bad escape", static_cast<uint32_t>(i)};
                }
                out.push(v);
                i += 2;
                continue;
            }
            if (c < 0x20) return Failure{"control character in a string", static_cast<uint32_t>(i)};
            if (sizeof(U) == 2 && c >= 0xD800 && c <= 0xDFFF) {
                // A raw pair is copied whole; any other raw half becomes U+FFFD, one for each
                // half.
                if (c <= 0xDBFF && i + 1 < u_.size() && u_[i + 1] >= 0xDC00 && u_[i + 1] <= 0xDFFF) {
                    out.push(c);
                    out.push(u_[i + 1]);
                    i += 2;
                } else {
                    out.push(0xFFFD);
                    ++i;
                }
                continue;
            }
            out.push(c);
            ++i;
        }
        return Failure{"unterminated string", static_cast<uint32_t>(u_.size())};
    }

    // A quoted key, interned, and the colon after it.
    std::variant<AvmString, Failure> key() {
        if (at_end() || cur() != '"') return Failure{"expected a key", static_cast<uint32_t>(pos)};
        AvmString k;
        // plain_key leaves `pos` on the quote when it gives up, so string() can read the same key
        // from its start. Both ways end in an interned string, which the reviver's key comparison
        // relies on.
        if (auto plain = plain_key()) {
            // Keys repeat: most are interned already and need no string made.
            k = cx_.strings.intern_wstr(*plain);
        } else {
            auto s = string();
            if (auto* f = std::get_if<Failure>(&s)) return *f;
            k = cx_.strings.intern(std::get<AvmString>(s));
        }
        skip_ws();
        if (at_end() || cur() != ':') return Failure{"expected ':'", static_cast<uint32_t>(pos)};
        ++pos;
        return k;
    }

    // Needs a unit at `pos`. Reads the longest number token and leaves `pos` behind it; what may
    // follow is checked by parse_units. Digits are required after a minus sign, a decimal point
    // and an exponent.
    std::variant<Value, Failure> number() {
        const size_t start = pos;
        bool neg = false;
        if (cur() == '-') {
            neg = true;
            ++pos;
        }
        const size_t digits_start = pos;
        while (!at_end() && cur() >= '0' && cur() <= '9') ++pos;
        if (pos == digits_start) return Failure{"number without digits", static_cast<uint32_t>(pos)};
        const size_t int_digits = pos - digits_start;
        bool plain = true;
        if (!at_end() && cur() == '.') {
            plain = false;
            ++pos;
            const size_t f = pos;
            while (!at_end() && cur() >= '0' && cur() <= '9') ++pos;
            if (pos == f) return Failure{"no digits after the decimal point", static_cast<uint32_t>(pos)};
        }
        if (!at_end() && (cur() == 'e' || cur() == 'E')) {
            plain = false;
            ++pos;
            if (!at_end() && (cur() == '+' || cur() == '-')) ++pos;
            const size_t f = pos;
            while (!at_end() && cur() >= '0' && cur() <= '9') ++pos;
            if (pos == f) return Failure{"no digits in the exponent", static_cast<uint32_t>(pos)};
        }
        double d;
        // Fifteen digits stay below 2^53, so the sum is exact as a double and the general
        // conversion can be skipped.
        if (plain && int_digits <= 15) {
            uint64_t v = 0;
            for (size_t k = digits_start; k < pos; ++k) v = v * 10 + (u_[k] - '0');
            d = static_cast<double>(v);
            // Negating the double rather than the integer lets -0 keep its sign.
            if (neg) d = -d;
        } else {
            // The token's units are ASCII: short ones are copied to the stack.
            uint8_t small[64];
            std::vector<uint8_t> large;
            uint8_t* token = small;
            // Tokens of up to 64 units use the stack buffer, longer ones the vector. The sign is
            // part of the copy, since it begins at `start`.
            if (pos - start > sizeof small) {
                large.resize(pos - start);
                token = large.data();
            }
            for (size_t k = start; k < pos; ++k) token[k - start] = static_cast<uint8_t>(u_[k]);
            const auto r =
                string_to_f64(WStr::from_bytes(pennon_wstr::Bytes(token, pos - start)), cx_.swf_version, true);
            d = r ? *r : std::nan("");
        }
        // Whole values from -2^28 to 2^28 - 1 become integers however they were written: 2.0 gives
        // 2 and 1e3 gives 1000. Negative zero stays a double because an integer would lose its
        // sign. NaN fails the first comparison and infinity the range, so the cast is only reached
        // by values that fit.
        if (d == std::trunc(d) && d >= -268435456.0 && d < 268435456.0 && !(d == 0 && std::signbit(d)))
            return Value::integer(static_cast<int32_t>(d));
        return Value::number(d);
    }

    // "true", "false" or "null" in full.
    std::optional<Value> word() {
        // Moves `pos` only after the whole word has matched, so a failed try leaves the next one
        // the same start. The length test comes first to keep the reads inside the text.
        const auto is = [&](const char* w) {
            const size_t n = std::char_traits<char>::length(w);
            if (u_.size() - pos < n) return false;
            for (size_t k = 0; k < n; ++k)
                if (u_[pos + k] != static_cast<uint8_t>(w[k])) return false;
            pos += n;
            return true;
        };
        if (is("true")) return Value::boolean(true);
        if (is("false")) return Value::boolean(false);
        if (is("null")) return Value::null();
        return std::nullopt;
    }

private:
    // A narrow text's key without escapes, from its opening quote at `pos`
    // (then past its closing quote); nothing for any other key.
    std::optional<WStr> plain_key() {
        if constexpr (sizeof(U) != 1) {
            return std::nullopt;
        } else {
            const size_t start = pos + 1;
            size_t i = start;
            while (i < u_.size() && u_[i] != '"' && u_[i] != '\\' && u_[i] >= 0x20) ++i;
            // An escape, a control unit or the end of the text stopped the scan. string() then
            // decodes the key or reports the exact error.
            if (i >= u_.size() || u_[i] != '"') return std::nullopt;
            pos = i + 1;
            // A view into the text's own bytes, not a copy; key() interns it at once.
            return WStr::from_bytes(pennon_wstr::Bytes(u_.data() + start, i - start));
        }
    }

    static int hex(uint16_t c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }
    bool needs_wide(size_t a, size_t b) const {
        for (size_t k = a; k < b; ++k)
            if (u_[k] > 0xFF) return true;
        return false;
    }
    // Makes the string for units [a, b), which hold no escapes. Empty and one-unit strings come
    // from the string table's own helpers, and the empty case must be tested first because u_[a]
    // may be a closing quote.
    AvmString make(size_t a, size_t b) {
        if (a == b) return cx_.strings.common().empty();
        if (b - a == 1) return cx_.strings.make_char(u_[a]);
        if constexpr (sizeof(U) == 1) {
            return AvmString::make(cx_.mc(), WStr::from_bytes(pennon_wstr::Bytes(u_.data() + a, b - a)));
        } else {
            // A wide text often holds strings that fit in bytes. These are stored narrow, and the
            // cut to uint8_t loses nothing because every unit has just been checked.
            if (!needs_wide(a, b)) {
                std::vector<uint8_t> narrow(u_.begin() + a, u_.begin() + b);
                return AvmString::make(cx_.mc(), WString::from_buf(std::move(narrow)));
            }
            return AvmString::make(cx_.mc(), WStr::from_wide(pennon_wstr::Wide(u_.data() + a, b - a)));
        }
    }

    Context& cx_;
    std::span<const U> u_;
};

// An open array gathers its items here; the array object itself is made at the closing bracket.
struct ArrayEntry {
    std::vector<Value> items;
};
// An open object exists from its opening brace on. `key` is the name waiting for its value, and
// `keys` is filled only when the reviver needs the text order.
struct ObjectEntry {
    Object object;
    AvmString key;
    std::vector<AvmString> keys;
};
using Entry = std::variant<ArrayEntry, ObjectEntry>;

// Alternates between two steps until the outermost value is complete: read one value or open a
// container, then hand a finished value to the container on top. With `order` set, it also records
// the keys of every object it makes. Nesting too deep is returned as a Failure whose reason is
// null.
template <class U>
std::variant<Value, Failure> parse_units(Context& cx, std::span<const U> units, KeyOrder* order) {
    Avm2& m = machine(cx);
    Parser<U> p(cx, units);
    std::vector<Entry> stack;
    const auto depth_ok = [&] { return stack.size() < kMaxDepth; };
    for (;;) {
        // Read a value (containers push an entry and read on).
        std::optional<Value> value;
        p.skip_ws();
        if (p.at_end()) return Failure{"unexpected end", static_cast<uint32_t>(p.pos)};
        const uint16_t c = p.cur();
        if (c == '"') {
            auto s = p.string();
            if (auto* f = std::get_if<Failure>(&s)) return *f;
            value = Value::string(std::get<AvmString>(s));
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            auto n = p.number();
            if (auto* f = std::get_if<Failure>(&n)) return *f;
            value = std::get<Value>(n);
        } else if (c == 't' || c == 'f' || c == 'n') {
            // Kept so that the error points at the word's first letter.
            const size_t at = p.pos;
            value = p.word();
            if (!value) return Failure{"unknown word", static_cast<uint32_t>(at)};
        } else if (c == '[') {
            ++p.pos;
            p.skip_ws();
            // An empty array is finished at once and never goes on the stack, so it does not count
            // toward the depth limit.
            if (!p.at_end() && p.cur() == ']') {
                ++p.pos;
                value = Value::object(new_array(m, {}));
            } else {
                if (!depth_ok()) return Failure{nullptr, static_cast<uint32_t>(p.pos)};
                stack.emplace_back(ArrayEntry{});
                // Back to reading, now for the first item. A trailing comma is refused in the same
                // way: in [1,] the bracket after the comma is met where a value must start.
                continue;
            }
        } else if (c == '{') {
            ++p.pos;
            const Object o = new_object(cx, cx.object_class_object);
            p.skip_ws();
            if (!p.at_end() && p.cur() == '}') {
                ++p.pos;
                // Indexing the map creates an empty list, so the reviver walk finds this object
                // and knows it has no keys.
                if (order) (*order)[o.ptr.get()];
                value = Value::object(o);
            } else {
                if (!depth_ok()) return Failure{nullptr, static_cast<uint32_t>(p.pos)};
                // The first key is read before the push, so an ObjectEntry on the stack has a key
                // waiting whenever a value arrives.
                auto k = p.key();
                if (auto* f = std::get_if<Failure>(&k)) return *f;
                ObjectEntry e{o, std::get<AvmString>(k), {}};
                if (order) e.keys.push_back(e.key);
                stack.emplace_back(std::move(e));
                continue;
            }
        } else {
            return Failure{"unexpected character", static_cast<uint32_t>(p.pos)};
        }
        // Hand the value to the containers, closing those that end here.
        for (;;) {
            if (stack.empty()) {
                // The outermost value is complete, and only white space may follow it.
                p.skip_ws();
                if (!p.at_end()) return Failure{"text after the value", static_cast<uint32_t>(p.pos)};
                return *value;
            }
            if (auto* a = std::get_if<ArrayEntry>(&stack.back())) {
                a->items.push_back(*value);
                p.skip_ws();
                if (!p.at_end() && p.cur() == ',') {
                    ++p.pos;
                    // Leaves the inner loop only, to read the next item.
                    break;
                }
                if (!p.at_end() && p.cur() == ']') {
                    ++p.pos;
                    // The items are moved out before pop_back destroys the entry that holds them.
                    value = Value::object(new_array(m, std::move(a->items)));
                    stack.pop_back();
                    continue;
                }
                return Failure{"expected ',' or ']'", static_cast<uint32_t>(p.pos)};
            }
            auto& o = std::get<ObjectEntry>(stack.back());
            // The value is stored before the next key overwrites o.key. A name that occurs twice
            // is set twice, in text order.
            set_dynamic_property(cx.mc(), o.object, o.key, *value);
            p.skip_ws();
            if (!p.at_end() && p.cur() == ',') {
                ++p.pos;
                p.skip_ws();
                auto k = p.key();
                if (auto* f = std::get_if<Failure>(&k)) return *f;
                o.key = std::get<AvmString>(k);
                // Repeated names are recorded as often as they occur; revive drops the extra ones.
                if (order) o.keys.push_back(o.key);
                break;
            }
            if (!p.at_end() && p.cur() == '}') {
                ++p.pos;
                // The list is filed under the object's address, where revive looks it up.
                if (order) (*order)[o.object.ptr.get()] = std::move(o.keys);
                value = Value::object(o.object);
                stack.pop_back();
                continue;
            }
            return Failure{"expected ',' or '}'", static_cast<uint32_t>(p.pos)};
        }
    }
}

Multiname public_name(Context& cx, AvmString s) {
    return Multiname::plain(Namespace::make_public(cx.mc(), cx.strings.common().empty(), ApiVersion::AllVersions),
                            cx.strings.intern(s));
}

AvmString index_text(Context& cx, uint32_t i) {
    return AvmString::make(cx.mc(), WString::from_utf8(std::to_string(i)));
}

// Calls the reviver from the inside out: the children of holder[key] first, then the value itself.
// For {"a":[1]} the calls are for "0", for "a" and last for the root. The result is only returned;
// storing or deleting it is up to the caller.
Result<Value> revive(Avm2& m, Value holder, AvmString key, Value reviver, const KeyOrder& order, uint32_t depth) {
    Context& cx = m.cx;
    // Both limits end in the same error: the count of levels and, where there is a stack check,
    // the native stack really left.
    if (depth > kReviveDepth || (m.stack_check && m.stack_check->below_hard_line())) return fail(stack_overflow());
    // Read only now, so changes that earlier reviver calls made to the holder are seen.
    auto value = get_property_value(m, holder, public_name(cx, key));
    if (!value) return value;
    if (value->is_object()) {
        const Object o = value->as_object();
        // The keys are gathered before any child is visited, so properties added or removed by the
        // reviver do not disturb the walk.
        std::vector<AvmString> keys;
        if (o.kind == ObjectKind::ArrayObject) {
            const uint64_t n = array_data(o).array.borrow()->length();
            for (uint64_t i = 0; i < n; ++i) keys.push_back(index_text(cx, static_cast<uint32_t>(i)));
        } else if (auto it = order.find(o.ptr.get()); it != order.end()) {
            // Keeps the first place of a repeated key. Comparing pointers is enough because the
            // parser interned every key.
            for (const AvmString& k : it->second)
                if (std::none_of(keys.begin(), keys.end(), [&](AvmString x) { return AvmString::ptr_eq(x, k); }))
                    keys.push_back(k);
        } else {
            // An object without a recorded order was not made by this parse, for example one the
            // reviver put there, so its own enumeration decides the order.
            for (uint32_t i = get_next_enumerant(o, 0); i != 0; i = get_next_enumerant(o, i)) {
                const Value name = get_enumerant_name(o, i);
                if (name.is_null()) continue;
                auto s = PENNON_TRY(to_string_full(m, name));
                keys.push_back(s);
            }
        }
        for (const AvmString& k : keys) {
            auto r = revive(m, *value, k, reviver, order, depth + 1);
            if (!r) return r;
            // An undefined result removes the property; any other result replaces it before the
            // reviver sees the parent.
            if (r->is_undefined()) {
                (void)delete_property(cx.mc(), o, public_name(cx, k));
            } else PENNON_TRY_VOID(set_property_value(m, *value, public_name(cx, k), *r));
        }
    }
    const Value args[] = {Value::string(key), *value};
    return call_value(m, reviver, holder, args);
}

// Parses, logs and throws on failure, then runs the reviver if there is one. A missing or
// non-string text is a syntax error too, but leaves before anything is logged. A second argument
// that is not an object is ignored.
Result<Value> parse_core(Context& cx, Value, std::span<const Value> args) {
    if (args.empty() || !args[0].is_string()) return fail(syntax_error());
    const AvmString text = args[0].as_string();
    const Value reviver = args.size() > 1 ? args[1] : Value::null();
    const bool revive_it = reviver.is_object();
    KeyOrder order;
    const WStr t = text.as_wstr();
    // The key order is recorded only for a reviver, so a plain parse does not pay for the map.
    auto r = t.is_wide() ? parse_units<uint16_t>(cx, t.wide(), revive_it ? &order : nullptr)
                         : parse_units<uint8_t>(cx, t.bytes(), revive_it ? &order : nullptr);
    if (auto* f = std::get_if<Failure>(&r)) {
        json::log_failure(t, *f);
        // A null reason marks nesting that went too deep and selects the stack overflow error.
        return fail(f->reason ? syntax_error() : stack_overflow());
    }
    const Value value = std::get<Value>(r);
    if (!revive_it) return value;
    Avm2& m = machine(cx);
    // Puts the result into a temporary object under the empty name, so that the root passes
    // through revive like any other property and the reviver gets a holder for it.
    const Object holder = new_object(cx, cx.object_class_object);
    const AvmString empty = cx.strings.common().empty();
    set_dynamic_property(cx.mc(), holder, empty, value);
    auto out = revive(m, Value::object(holder), empty, reviver, order, 0);
    if (!out) return out;
    // There is no property to delete for the root, so undefined turns into null.
    return out->is_undefined() ? Value::null() : *out;
}

}  // namespace

NativeMethod json_parse_core() noexcept { return &parse_core; }

std::variant<Value, json::Failure> json_parse_text(Context& cx, AvmString text) {
    const WStr t = text.as_wstr();
    // No key order and no log: the caller gets the Failure and decides what to do with it.
    return t.is_wide() ? parse_units<uint16_t>(cx, t.wide(), nullptr) : parse_units<uint8_t>(cx, t.bytes(), nullptr);
}

}  // namespace pennon_core::avm2::globals

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace globals;
const NativeMethod JSON::parseCore = &parse_core;
}  // namespace pennon_core::avm2::natives
