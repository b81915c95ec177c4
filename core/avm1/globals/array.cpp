// Array: the builder, the function and constructor, and the prototype
// methods. Loops over a script-given length count their steps on the script
// clock; an operation asks the memory admission for its whole result before
// it reads, so a length of two billion is refused at once.
#include "core/avm1/globals/array.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>

#include "base/log.hpp"
#include "core/avm1/activation.hpp"
#include "core/avm1/array_builder.hpp"
#include "core/avm1/error.hpp"
#include "core/avm1/globals/class_bindings.hpp"
#include "core/avm1/globals/classes.hpp"
#include "core/avm1/globals/elements.hpp"
#include "core/avm1/object_data.hpp"
#include "core/avm1/property_map.hpp"
#include "wstr/common.hpp"

namespace pennon_core::avm1 {

namespace {
constexpr uint16_t kHidden = attr::DONT_ENUM | attr::DONT_DELETE;
}  // namespace

namespace globals::array {

namespace {

int32_t length_arg(double n) {
    if (std::isnan(n)) return 0;
    if (n >= -2147483648.0 && n <= 2147483647.0) return static_cast<int32_t>(n);
    return INT32_MIN;
}

// A slice bound against len: negative counts from the end.
int32_t clamp_index(int32_t v, int32_t len) {
    if (v < 0) return std::max(static_cast<int32_t>(int64_t{len} + v), 0);
    return std::min(v, len);
}

Result<void> tick(Activation& activation) { return activation.context().count_steps(1); }

bool is_array(Object o) { return o.ptr()->native.kind == NativeObject::Kind::Array; }

int32_t wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

// A result of `count` elements: the list of their values and the array
// entries that hold them, asked for whole before any is read.
Result<void> admit_elements(int64_t count) {
    if (count <= 0) return {};
    // Both counts stay below 2^33 and the sizes small: no overflow.
    const uint64_t bytes = static_cast<uint64_t>(count) * (sizeof(Value) + sizeof(Property));
    if (bytes >= kAdmitStorageFrom && !admit_script_storage(bytes)) return std::unexpected(Error::out_of_memory());
    return {};
}

// Elements an operation that writes every index below `len` adds to the
// entries this object already holds (its holes become elements).
int64_t missing_elements(Object o, int64_t len) { return len - int64_t{o.ptr()->properties.len()}; }

}  // namespace

Result<Value> array(Activation& activation, Object, std::span<const Value> args) {
    const ArrayBuilder b = ArrayBuilder::make(activation);
    if (args.size() == 1 && args[0].is_number()) {
        const Object o = b.empty(activation);
        o.set_length(activation.gc(), activation.swf_version(), length_arg(args[0].get_number()));
        return Value::object(o);
    }
    return Value::object(b.with(activation, args));
}

Result<Value> constructor(Activation& activation, Object this_obj, std::span<const Value> args) {
    if (args.size() == 1 && args[0].is_number()) {
        this_obj.define_value(activation.gc(), activation.common().str_length, Value::number(0), kHidden);
        this_obj.set_native(activation.gc(), NativeObject::array());
        this_obj.set_length(activation.gc(), activation.swf_version(), length_arg(args[0].get_number()));
    } else {
        ArrayBuilder::init_with(activation, this_obj, args);
    }
    return Value::object(this_obj);
}

Result<Value> push(Activation& activation, Object this_obj, std::span<const Value> args) {
    auto len = PENNON_TRY(this_obj.length(activation));
    const int64_t total = int64_t{len} + static_cast<int64_t>(args.size());
    // An array with a numeric `length` that grows without wrapping: its
    // lengths in between are never seen (the stores run no script), so one
    // write of the last. Anything else grows it element by element.
    const auto stored = this_obj.length_data(activation.swf_version());
    if (is_array(this_obj) && len >= 0 && total <= INT32_MAX && stored && stored->is_number()) {
        for (size_t i = 0; i < args.size(); ++i)
            this_obj.store_element(activation, static_cast<int32_t>(int64_t{len} + int64_t(i)), args[i]);
        this_obj.set_length_data(activation.common().str_length, Value::number(static_cast<double>(total)),
                                 activation.gc(), activation.swf_version());
        return Value::number(static_cast<double>(total));
    }
    for (size_t i = 0; i < args.size(); ++i)
        PENNON_TRY_VOID(this_obj.set_element(activation, wrap(int64_t{len} + int64_t(i)), args[i]));
    this_obj.set_length(activation.gc(), activation.swf_version(), wrap(total));
    return Value::number(static_cast<double>(total));
}

Result<Value> pop(Activation& activation, Object this_obj, std::span<const Value>) {
    auto len = PENNON_TRY(this_obj.length(activation));
    if (len == 0) return Value();
    const int32_t last = wrap(int64_t{len} - 1);
    const Value v = this_obj.get_element(activation, last);
    this_obj.delete_element(activation, last);
    if (is_array(this_obj)) this_obj.set_length(activation.gc(), activation.swf_version(), last);
    return v;
}

Result<Value> shift(Activation& activation, Object this_obj, std::span<const Value>) {
    auto len = PENNON_TRY(this_obj.length(activation));
    if (len == 0) return Value();
    PENNON_TRY_VOID(admit_elements(missing_elements(this_obj, int64_t{len} - 1)));
    auto moved = PENNON_TRY(this_obj.move_array_elements(activation, true, {}));
    if (moved) return *moved;
    const Value first = this_obj.get_element(activation, 0);
    for (int32_t i = 1; i < len; ++i) {
        PENNON_TRY_VOID(tick(activation));
        const Value v = this_obj.get_element(activation, i);
        this_obj.delete_element(activation, i - 1);
        PENNON_TRY_VOID(this_obj.set_element(activation, i - 1, v));
    }
    if (is_array(this_obj)) this_obj.set_length(activation.gc(), activation.swf_version(), wrap(int64_t{len} - 1));
    return first;
}

Result<Value> unshift(Activation& activation, Object this_obj, std::span<const Value> args) {
    auto len = PENNON_TRY(this_obj.length(activation));
    const int64_t n = static_cast<int64_t>(args.size());
    if (n == 0 && is_array(this_obj)) return Value::number(len);
    PENNON_TRY_VOID(admit_elements(missing_elements(this_obj, int64_t{len} + n)));
    auto moved = PENNON_TRY(this_obj.move_array_elements(activation, false, args));
    if (moved) return Value::number(static_cast<double>(int64_t{len} + n));
    for (int64_t e = int64_t{len} - 1; e >= 0; --e) {
        PENNON_TRY_VOID(tick(activation));
        const Value v = this_obj.get_element(activation, static_cast<int32_t>(e));
        this_obj.delete_element(activation, wrap(e + n));
        PENNON_TRY_VOID(this_obj.set_element(activation, wrap(e + n), v));
    }
    for (int64_t j = 0; j < n; ++j) {
        this_obj.delete_element(activation, static_cast<int32_t>(j));
        PENNON_TRY_VOID(this_obj.set_element(activation, static_cast<int32_t>(j), args[static_cast<size_t>(j)]));
    }
    if (is_array(this_obj)) this_obj.set_length(activation.gc(), activation.swf_version(), wrap(int64_t{len} + n));
    return Value::number(static_cast<double>(int64_t{len} + n));
}

Result<Value> slice(Activation& activation, Object this_obj, std::span<const Value> args) {
    auto len = PENNON_TRY(this_obj.length(activation));
    const Value first = args.empty() ? Value() : args[0];
    auto start_raw = PENNON_TRY(first.coerce_to_i32(activation));
    const int32_t start = clamp_index(start_raw, len);
    int32_t end = len;
    if (args.size() > 1 && !args[1].is_undefined()) {
        auto end_raw = PENNON_TRY(args[1].coerce_to_i32(activation));
        end = clamp_index(end_raw, len);
    }
    PENNON_TRY_VOID(admit_elements(int64_t{end} - start));
    std::vector<Value> values;
    for (int32_t i = start; i < end; ++i) {
        PENNON_TRY_VOID(tick(activation));
        if (!admit_growth(values)) return std::unexpected(Error::out_of_memory());
        values.push_back(this_obj.get_element(activation, i));
    }
    return Value::object(ArrayBuilder::make(activation).with(activation, values));
}

namespace {

// n bytes from src to dst: the short pieces of a join by fixed-size moves,
// without a call each.
inline void copy_bytes(uint8_t* dst, const uint8_t* src, uint32_t n) {
    if (n >= 16) {
        std::memcpy(dst, src, n);
    } else if (n >= 8) {
        std::memcpy(dst, src, 8);
        std::memcpy(dst + n - 8, src + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(dst, src, 4);
        std::memcpy(dst + n - 4, src + n - 4, 4);
    } else if (n > 0) {
        dst[0] = src[0];
        dst[n / 2] = src[n / 2];
        dst[n - 1] = src[n - 1];
    }
}

// A text as the first pass read it (no initialiser: the list is left
// unwritten past the texts it holds).
struct KeptText {
    const void* ptr;
    uint32_t meta;
};
// Lists up to this long keep their texts from the first pass for the second.
constexpr uint32_t kKeptTexts = 64;

// The elements when they are all texts, joined: the size first, then one
// buffer written narrow where every piece is narrow. None when an element is
// no text. `at(i)` reads element i; nothing runs between the reads.
template <class At>
std::optional<Result<Value>> join_texts(Activation& activation, AvmString separator, int32_t len, At at) {
    const auto n = static_cast<uint32_t>(len);
    uint64_t total = uint64_t{separator.len()} * (n - 1);
    bool wide = separator.is_wide();
    // A short list's texts are read once: the writing pass takes them from
    // `kept`, not through the elements again.
    KeptText kept[kKeptTexts];
    const bool keeps = n <= kKeptTexts;
    // The string boxes of a long array are fetched a few places ahead, then
    // their texts, so that each pass overlaps its cache misses.
    constexpr uint32_t kAhead = 8;
    for (uint32_t i = 0; i < n; ++i) {
        if (!keeps && i + kAhead < n && at(i + kAhead).is_string())
            __builtin_prefetch(at(i + kAhead).get_string().repr().get());
        const Value& v = at(i);
        if (!v.is_string()) return std::nullopt;
        if (keeps) {
            const WStr t = v.get_string().as_wstr();
            kept[i] = KeptText{t.data(), t.meta()};
            total += t.len();
            wide = wide || t.is_wide();
        } else {
            total += v.get_string().len();
            wide = wide || v.get_string().is_wide();
        }
    }
    if (auto counted = activation.context().count_steps(n); !counted) return std::unexpected(counted.error());
    if (total > pennon_wstr::WStr::MAX_LEN) {
        PENNON_WARN("pennon_core::avm1::globals::array", "Array.join: the text would be too long");
        return Value::string(activation.common().empty());
    }
    const uint64_t bytes = total * (wide ? 2 : 1);
    const WStr sep = separator.as_wstr();
    // The pieces and separators written from `dst` on (units' bytes), text(i)
    // giving each piece.
    const auto write_from = [&, n, wide, sep](uint8_t* dst, auto text) {
        // (Copies: the byte stores could reach anything a reference names.)
        uint16_t* wide_dst = reinterpret_cast<uint16_t*>(dst);
        const auto put = [dst, wide_dst, wide](WStr t, uint32_t& k) {
            if (!wide) copy_bytes(dst + k, t.bytes_ptr(), t.len());
            else if (t.is_wide()) std::memcpy(wide_dst + k, t.wide_ptr(), size_t{t.len()} * 2);
            else std::copy_n(t.bytes_ptr(), t.len(), wide_dst + k);
            k += t.len();
        };
        uint32_t k = 0;
        if (!wide && sep.len() == 1) {
            // The usual join of fields: one narrow unit between them.
            const auto unit = static_cast<uint8_t>(sep.at(0));
            for (uint32_t i = 0; i < n; ++i) {
                if (i > 0) dst[k++] = unit;
                put(text(i), k);
            }
        } else {
            for (uint32_t i = 0; i < n; ++i) {
                if (i > 0) put(sep, k);
                put(text(i), k);
            }
        }
    };
    const auto write = [&](uint8_t* dst) {
        if (keeps) return write_from(dst, [&](uint32_t i) { return WStr::from_raw(kept[i].ptr, kept[i].meta); });
        write_from(dst, [&](uint32_t i) {
            if (i + kAhead < n) __builtin_prefetch(at(i + kAhead).get_string().repr()->ptr());
            return at(i).get_string().as_wstr();
        });
    };
    // A short text inside its string's object: no buffer to make and free.
    if (bytes <= AvmString::kMadeInlineMax)
        return Value::string(AvmString::make_inline(activation.gc(), static_cast<uint32_t>(total), wide, write));
    if (bytes >= kAdmitStorageFrom && !admit_script_storage(bytes)) return std::unexpected(Error::out_of_memory());
    pennon_wstr::WString out;
    try {
        out = pennon_wstr::WString::with_capacity(total, wide);
    } catch (const std::bad_alloc&) {
        refuse_script_storage();
        return std::unexpected(Error::out_of_memory());
    }
    write(wide ? reinterpret_cast<uint8_t*>(out.wide_mut()) : out.bytes_mut());
    out.set_len(static_cast<uint32_t>(total));
    return Value::string(AvmString::make(activation.gc(), std::move(out)));
}

}  // namespace

Result<Value> join(Activation& activation, Object this_obj, std::span<const Value> args) {
    auto len = PENNON_TRY(this_obj.length(activation));
    AvmString separator = activation.common().ascii_char(',');
    // A text separator is taken as it is, without the conversion's call.
    if (!args.empty())
        separator = args[0].is_string() ? args[0].get_string() : PENNON_TRY(args[0].coerce_to_string(activation));
    if (len <= 0) return Value::string(activation.common().empty());
    // An array's elements in one whole run are read where they are.
    const auto& props = this_obj.ptr()->properties;
    if (is_array(this_obj) && props.run_whole() && props.run_len() >= static_cast<uint32_t>(len)) {
        const uint32_t base = props.run_base();
        auto joined = join_texts(activation, separator, len,
                                 [&](uint32_t i) -> const Value& { return props.value(base + i).value; });
        if (joined) return std::move(*joined);
    }
    // Read in one pass while no element's conversion can run a script.
    auto dense = globals::dense_elements(this_obj, len);
    if (dense) {
        auto joined = join_texts(activation, separator, len, [&](uint32_t i) -> const Value& { return (*dense)[i]; });
        if (joined) return std::move(*joined);
    }
    // The separators alone are known before any element is read.
    const uint64_t separators = uint64_t{separator.len()} * static_cast<uint64_t>(len - 1);
    if (separators > pennon_wstr::WStr::MAX_LEN) {
        PENNON_WARN("pennon_core::avm1::globals::array", "Array.join: the text would be too long");
        return Value::string(activation.common().empty());
    }
    const uint64_t separator_bytes = separators * (separator.as_wstr().is_wide() ? 2 : 1);
    if (separator_bytes >= kAdmitStorageFrom && !admit_script_storage(separator_bytes))
        return std::unexpected(Error::out_of_memory());
    pennon_wstr::WString out;
    uint64_t admitted = 0;
    for (int32_t i = 0; i < len; ++i) {
        PENNON_TRY_VOID(tick(activation));
        if (dense) globals::prefetch_strings(*dense, static_cast<size_t>(i));
        const Value v = dense ? (*dense)[static_cast<size_t>(i)] : this_obj.get_element(activation, i);
        if (!v.is_primitive()) dense.reset();
        auto text = PENNON_TRY(v.coerce_to_string(activation));
        const uint64_t grown = uint64_t{out.as_wstr().len()} + (i > 0 ? separator.len() : 0) + text.len();
        if (grown > pennon_wstr::WStr::MAX_LEN) {
            PENNON_WARN("pennon_core::avm1::globals::array", "Array.join: the text would be too long");
            return Value::string(activation.common().empty());
        }
        // Asked for at each doubling of the text, as its buffer grows.
        if (grown * 2 >= admitted) {
            admitted = std::max<uint64_t>(admitted, kAdmitStorageFrom / 4) * 2;
            if (admitted >= kAdmitStorageFrom && !admit_script_storage(admitted * 2))
                return std::unexpected(Error::out_of_memory());
        }
        try {
            if (i > 0) out.push_str(separator);
            out.push_str(text);
        } catch (const std::bad_alloc&) {
            refuse_script_storage();
            return std::unexpected(Error::out_of_memory());
        }
    }
    return Value::string(AvmString::make(activation.gc(), std::move(out)));
}

Result<Value> to_string(Activation& activation, Object this_obj, std::span<const Value>) {
    return join(activation, this_obj, {});
}

Result<Value> reverse(Activation& activation, Object this_obj, std::span<const Value>) {
    auto len = PENNON_TRY(this_obj.length(activation));
    PENNON_TRY_VOID(admit_elements(missing_elements(this_obj, len)));
    for (int32_t i = 0; i < len / 2; ++i) {
        PENNON_TRY_VOID(tick(activation));
        const int32_t j = len - 1 - i;
        const Value a = this_obj.get_element(activation, i);
        const Value b = this_obj.get_element(activation, j);
        this_obj.delete_element(activation, i);
        this_obj.delete_element(activation, j);
        PENNON_TRY_VOID(this_obj.set_element(activation, i, b));
        PENNON_TRY_VOID(this_obj.set_element(activation, j, a));
    }
    return Value::object(this_obj);
}

Result<Value> concat(Activation& activation, Object this_obj, std::span<const Value> args) {
    std::vector<Value> values;
    auto add = [&](const Value& v, bool is_this) -> Result<void> {
        if (v.is_object()) {
            const Object o = v.get_object();
            const auto kind = o.ptr()->native.kind;
            if (kind == NativeObject::Kind::Array || (is_this && kind == NativeObject::Kind::None)) {
                auto len = o.length(activation);
                PENNON_TRY_VOID(len);
                if (auto r = admit_elements(int64_t(values.size()) + *len); !r) return r;
                for (int32_t i = 0; i < *len; ++i) {
                    if (auto r = tick(activation); !r) return r;
                    if (!admit_growth(values)) return std::unexpected(Error::out_of_memory());
                    values.push_back(o.get_element(activation, i));
                }
                return {};
            }
        }
        if (!admit_growth(values)) return std::unexpected(Error::out_of_memory());
        values.push_back(v);
        return {};
    };
    PENNON_TRY_VOID(add(Value::object(this_obj), true));
    for (const Value& v : args) PENNON_TRY_VOID(add(v, false));
    return Value::object(ArrayBuilder::make(activation).with(activation, values));
}

Result<Value> splice(Activation& activation, Object this_obj, std::span<const Value> args) {
    if (args.empty() || args[0].is_undefined()) return Value();
    auto start_raw = PENNON_TRY(args[0].coerce_to_i32(activation));
    auto len = PENNON_TRY(this_obj.length(activation));
    const int32_t start = clamp_index(start_raw, len);
    int32_t delete_count;
    if (args.size() == 1) {
        delete_count = len - start;
    } else {
        if (args[1].is_undefined()) return Value();
        auto dc = PENNON_TRY(args[1].coerce_to_i32(activation));
        delete_count = std::min(len - start, dc);
        if (delete_count < 0) return Value();
    }
    // The removed elements, and the holes that moving the tail would fill.
    const int64_t items_count = args.size() > 2 ? static_cast<int64_t>(args.size() - 2) : 0;
    PENNON_TRY_VOID(
        admit_elements(int64_t{delete_count} +
                       std::max<int64_t>(0, missing_elements(this_obj, int64_t{len} + items_count - delete_count))));
    std::vector<Value> removed;
    for (int32_t i = start; i < start + delete_count; ++i) {
        PENNON_TRY_VOID(tick(activation));
        if (!admit_growth(removed)) return std::unexpected(Error::out_of_memory());
        removed.push_back(this_obj.get_element(activation, i));
    }
    const Object removed_array = ArrayBuilder::make(activation).with(activation, removed);
    const std::span<const Value> items = args.size() > 2 ? args.subspan(2) : std::span<const Value>();
    const int64_t k = static_cast<int64_t>(items.size());
    const int64_t tail = int64_t{start} + delete_count;
    auto copy = [&](int64_t from, int64_t to) -> Result<void> {
        if (auto r = tick(activation); !r) return r;
        if (this_obj.has_element(activation, static_cast<int32_t>(from)))
            return this_obj.set_element(activation, wrap(to),
                                        this_obj.get_element(activation, static_cast<int32_t>(from)));
        this_obj.delete_element(activation, wrap(to));
        return {};
    };
    if (PENNON_TRY(this_obj.splice_run_front(activation, start, delete_count, k))) {
        // The elements before the span moved instead.
    } else if (delete_count < k) {
        // The elements moved past the old end are new; the rest may move
        // inside the run at once.
        const int64_t up = k - delete_count;
        int64_t i = int64_t{len} - 1;
        for (; i >= tail && i + up >= len; --i) PENNON_TRY_VOID(copy(i, i + up));
        if (i >= tail && PENNON_TRY(this_obj.move_run_elements(activation, tail, tail + up, i - tail + 1)))
            i = tail - 1;
        for (; i >= tail; --i) PENNON_TRY_VOID(copy(i, i + up));
    } else if (tail < len) {
        const int64_t to = int64_t{start} + k;
        if (!PENNON_TRY(this_obj.move_run_elements(activation, tail, to, len - tail))) {
            int64_t t = to;
            for (int64_t i = tail; i < len; ++i, ++t) PENNON_TRY_VOID(copy(i, t));
        }
    }
    for (int64_t i = 0; i < k; ++i)
        PENNON_TRY_VOID(this_obj.set_element(activation, wrap(start + i), items[static_cast<size_t>(i)]));
    this_obj.set_length(activation.gc(), activation.swf_version(), wrap(int64_t{len} + k - delete_count));
    return Value::object(removed_array);
}

namespace {

// Array.prototype's members in their order, each ASnative(252, i); the
// Array function is ASnative(252, 0).
constexpr Member kPrototype[] = {
    native_only("Array", array, 0),         method("push", push, kHidden, 1),
    method("pop", pop, kHidden, 2),         method("concat", concat, kHidden, 3),
    method("shift", shift, kHidden, 4),     method("unshift", unshift, kHidden, 5),
    method("slice", slice, kHidden, 6),     method("join", join, kHidden, 7),
    method("splice", splice, kHidden, 8),   method("toString", to_string, kHidden, 9),
    method("sort", sort, kHidden, 10),      method("reverse", reverse, kHidden, 11),
    method("sortOn", sort_on, kHidden, 12),
};

// The sort options, plain (enumerable, writable) members of the function.
constexpr Member kStatics[] = {
    constant("CASEINSENSITIVE", CASEINSENSITIVE, 0),
    constant("DESCENDING", DESCENDING, 0),
    constant("UNIQUESORT", UNIQUESORT, 0),
    constant("RETURNINDEXEDARRAY", RETURNINDEXEDARRAY, 0),
    constant("NUMERIC", NUMERIC, 0),
};

}  // namespace

constexpr ClassBinding binding{.name = "Array",
                               .native_class = 252,
                               .call = array,
                               .construct = constructor,
                               .prototype = kPrototype,
                               .statics = kStatics};

}  // namespace globals::array

}  // namespace pennon_core::avm1
