// Array and Vector methods called as scripts call them (arguments coerced to
// their declared types by the machine) on arrays and vectors the input
// builds, with comparators and callbacks whose answers, and changes to the
// receiver, also come from the input. Every failure must come back as an
// error; the time limit runs on a clock that moves on with each reading.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/avm2/array_object.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/tests/strings_arena.hpp"
#include "core/avm2/vector_object.hpp"
#include "core/common/string_context.hpp"

using namespace pennon_core::avm2;
using pennon_common::avm_string::StringContext;

namespace {

// Carries on from run to run without a reset, as only differences between readings matter.
std::chrono::nanoseconds g_now{0};
std::chrono::nanoseconds moving_clock() {
    g_now += std::chrono::milliseconds(50);
    return g_now;
}

// Reading past the end gives zeros, so whatever is being built can always be finished. Loops that
// should stop with the input ask done().
struct Input {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t byte() { return at < size ? data[at++] : 0; }
    // The first byte is the highest: 01 02 03 04 reads as 0x01020304.
    uint32_t u32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = v << 8 | byte();
        return v;
    }
    double f64() {
        // Any bit pattern may result, so NaNs, infinities and subnormal numbers all occur.
        uint64_t bits = uint64_t{u32()} << 32 | u32();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    bool done() const { return at >= size; }
};

// The native stack measured from the run's start (an array holding itself
// joins itself until the stack runs short).
struct AddressCheck : NativeStackCheck {
    // Taken when the guard is constructed, so the guard must be a local near the start of the run
    // for used() to cover what comes after.
    uintptr_t base = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    size_t used() const noexcept {
        const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
        // The stack is taken to grow downwards; an address above the base counts as nothing used.
        return here < base ? base - here : 0;
    }
    bool below_soft_line() noexcept override { return used() > (2u << 20); }
    uint32_t amf_depth_limit() noexcept override {
        const size_t free = used() < (2u << 20) ? (2u << 20) - used() : 0;
        // Allows one level per KiB of the room left below the soft line, after keeping 128 KiB
        // back, and at most 1024. With 1.5 MiB used, 512 KiB are free and the limit is 384; with
        // nothing used, 1920 is cut to 1024.
        return static_cast<uint32_t>(std::min<size_t>(free > (128u << 10) ? (free - (128u << 10)) / 1024 : 0, 1024));
    }
    // The hard line lies 256 KiB beyond the soft one.
    bool below_hard_line() noexcept override { return used() > (2u << 20) + (256u << 10); }
};

// The native callback's signature has no room for user data, so answer reaches the input, the
// machine and the receiver through these globals.
Input* g_in = nullptr;
Avm2* g_m = nullptr;
Value g_receiver;

Value text(Avm2& m, Input& in) {
    WString s;
    const int n = in.byte() % 6;
    // Wide strings take arbitrary 16-bit units, which includes unpaired surrogates; the others
    // stay within ASCII.
    const bool wide = in.byte() & 1;
    for (int i = 0; i < n; ++i) s.push(wide ? static_cast<uint16_t>(in.byte() << 8 | in.byte()) : in.byte() % 128);
    return Value::string(AvmString::make(m.cx.mc(), std::move(s)));
}

// Used-up input reads as 0 and so gives integer 0.
Value value(Avm2& m, Input& in, int depth = 0) {
    switch (in.byte() % 12) {
        case 0: return Value::integer(static_cast<int8_t>(in.byte()));
        case 1: return Value::integer(static_cast<int32_t>(in.u32()));
        case 2: return Value::number(in.f64());
        case 3: return Value::number(std::nan(""));
        case 4: return Value::number(-0.0);
        case 5: return text(m, in);
        case 6: return Value::undefined();
        case 7: return Value::null();
        case 8: return Value::boolean(in.byte() & 1);
        // Gives even whole numbers up to 8,589,934,590, beyond the range of int and uint.
        case 9: return Value::number(static_cast<double>(in.u32()) * 2.0);
        case 10:
            // Only the outermost call builds an array, and its elements are made at depth 1, so
            // the recursion ends after one level.
            if (depth == 0) {
                std::vector<Value> items;
                for (int n = in.byte() % 4; n > 0; --n) items.push_back(value(m, in, 1));
                return Value::object(new_array(m, std::move(items)));
            }
            return Value::integer(1);
        // Handing back the receiver lets an array come to hold itself. While the receiver is still
        // being built there is none yet, and 2 stands in.
        default: return g_receiver.is_undefined() ? Value::integer(2) : g_receiver;
    }
}

// The receiver changed under a running walk or sort.
void disturb(Avm2& m, Input& in) {
    if (!g_receiver.is_object()) return;
    const Object o = g_receiver.as_object();
    // Values without a branch below leave the receiver unchanged, so some callbacks run without
    // interference.
    const uint8_t op = in.byte() % 8;
    if (o.kind == ObjectKind::ArrayObject) {
        auto s = array_data_mut(m.cx.mc(), o).array.borrow_mut();
        if (op == 1) (void)s->push(Value::integer(op));
        if (op == 2) (void)s->pop();
        if (op == 3) (void)s->set_length(in.byte());
        if (op == 4) (void)s->shift();
    } else if (o.kind == ObjectKind::VectorObject) {
        auto s = vector_data_mut(m.cx.mc(), o).vector.borrow_mut();
        // The storage is edited directly, bypassing the script methods, so the fixed-length rule
        // has to be kept here by hand.
        if (op == 1 && !s->is_fixed) s->storage.push_back(Value::integer(0));
        if (op == 2 && !s->storage.empty() && !s->is_fixed) s->storage.pop_back();
        if (op == 3 && !s->is_fixed) s->storage.clear();
    }
}

// A comparator's or callback's answer.
Result<Value> answer(Context&, Value, std::span<const Value>) {
    Input& in = *g_in;
    // The change comes before the answer, so the calling method resumes on a receiver that may
    // have shrunk or grown.
    disturb(*g_m, in);
    switch (in.byte() % 8) {
        case 0: return Value::integer(-1);
        case 1: return Value::integer(0);
        case 2: return Value::integer(1);
        case 3: return Value::number(in.f64());
        case 4: return Value::boolean(true);
        case 5: return Value::undefined();
        // Makes the callback throw, so the method has to give up halfway through its walk or sort.
        case 6: return fail(Error::make(ErrorClass::Error, 1000, {}));
        default: return value(*g_m, in, 1);
    }
}

// Wraps answer in a function object declaring the given number of parameters, each with an
// undefined default and an empty class.
Value function_of(Avm2& m, uint32_t params) {
    MethodData d;
    d.is_native = true;
    d.native = &answer;
    for (uint32_t i = 0; i < params; ++i) {
        d.params.push_back(ParamConfig{Value::undefined(), {}});
        d.param_classes.push_back(Class());
    }
    d.resolved = true;
    d.association = MethodData::Association::Free;
    const Method method = Method::make(m.cx.mc(), std::move(d));
    return Value::object(as_object(function_from_method(m.cx, method, m.builtin_outer, std::nullopt, ClassObject())));
}

Multiname name_in(Avm2& m, const char* uri, const char* local) {
    const Namespace ns = Namespace::make_public(m.cx.mc(), m.cx.strings.intern_wstr(WStr::from_latin1(uri)),
                                                *uri ? ApiVersion::VM_INTERNAL : ApiVersion::AllVersions);
    return Multiname::plain(ns, m.cx.strings.intern_wstr(WStr::from_latin1(local)));
}

// An input byte picks a method by its position, so reordering or inserting names changes what
// existing inputs run.
constexpr const char* kArrayMethods[] = {"concat", "every",  "filter", "forEach", "indexOf",  "join",    "lastIndexOf",
                                         "map",    "pop",    "push",   "reverse", "shift",    "slice",   "some",
                                         "sort",   "sortOn", "splice", "unshift", "insertAt", "removeAt"};
constexpr const char* kVectorMethods[] = {
    "push",   "pop",     "shift", "unshift", "insertAt", "removeAt", "indexOf", "lastIndexOf", "join",   "toString",
    "concat", "reverse", "slice", "splice",  "sort",     "every",    "forEach", "some",        "filter", "map"};

Value make_receiver(Avm2& m, Input& in) {
    // Kinds 0 and 1 build an Array; 2, 3 and 4 build a Vector of int, uint or Number, and 5 one
    // with an empty element class.
    const uint8_t kind = in.byte() % 6;
    if (kind < 2) {
        ArrayStorage s;
        for (int n = in.byte() % 24; n > 0; --n) {
            if (in.byte() % 4 == 0) (void)s.push_hole();
            else (void)s.push(value(m, in, 1));
        }
        // Sometimes a huge sparse length, or a far element.
        const uint8_t shape = in.byte() % 8;
        if (shape == 1) (void)s.set_length(0xFFFF'FFFFu);
        if (shape == 2) (void)s.set_length(0x8000'0000u + in.byte());
        // The remainder is at most 0xFFFFFFFE, the highest index an array can have, as the length
        // must still fit in 32 bits.
        if (shape == 3) (void)s.set(in.u32() % 0xFFFF'FFFFu, value(m, in, 1));
        const Object a = new_array(m, {});
        *array_data_mut(m.cx.mc(), a).array.borrow_mut() = std::move(s);
        return Value::object(a);
    }
    const Class types[] = {m.cx.class_defs.int_, m.cx.class_defs.uint_, m.cx.class_defs.number, m.cx.class_defs.string};
    const Class t = kind == 5 ? Class() : types[kind - 2];
    auto cls = vector_application(m, m.cx.system_classes.get(SystemClass::Vector), t);
    if (!cls) return Value::undefined();
    std::vector<Value> args;
    // The arguments are a length of 0 to 7 and the fixed flag; otherwise the constructor runs
    // without any.
    if (in.byte() % 4 == 0) args = {Value::integer(in.byte() % 8), Value::boolean(in.byte() & 1)};
    auto made = construct_value(m, Value::object(as_object(*cls)), args);
    if (!made) return Value::undefined();
    for (int n = in.byte() % 16; n > 0; --n) {
        // Elements go in through the script-visible push, so they are coerced as in a real call. A
        // refused push, as on a fixed Vector, is ignored and the receiver stays as it is.
        const Value push_args[] = {value(m, in, 1)};
        (void)call_property_value(m, *made, name_in(m, "http://adobe.com/AS3/2006/builtin", "push"), push_args, false);
    }
    return *made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A small memory ceiling: buffers a script's lengths ask for are refused.
    setenv("PENNON_TEST_RAM_MB", "1024", 0);
    set_error_message_table(&error_message_text);
    Input in{data, size};
    g_in = &in;
    avm2_test::with_strings_arena([&](pennon_gc::Mutation&, StringContext& strings) {
        Context cx{strings};
        Avm2 m(cx);
        g_m = &m;
        AddressCheck guard;
        m.stack_check = &guard;
        // Cleared before building, since a value left from an earlier run would belong to that
        // run's arena.
        g_receiver = Value::undefined();
        m.now = &moving_clock;
        // Five clock readings: a walk over a huge length ends after 50,000 steps.
        m.max_duration = std::chrono::milliseconds(250);
        // Covers versions 9 to 16.
        m.cx.swf_version = 9 + in.byte() % 8;
        m.begin_run();
        const Value receiver = make_receiver(m, in);
        // A Vector that could not be constructed comes back as undefined, and there is nothing to
        // call.
        if (!receiver.is_object()) return;
        g_receiver = receiver;
        const bool is_array = receiver.as_object().kind == ObjectKind::ArrayObject;
        // Twelve calls at most, and fewer once the input is used up.
        for (int step = 0; step < 12 && !in.done(); ++step) {
            const uint8_t pick = in.byte();
            if (pick % 16 == 15) {
                // The length accessor.
                (void)set_property_value(m, receiver, name_in(m, "", "length"), Value::integer(in.byte() % 40));
                continue;
            }
            const char* method = is_array ? kArrayMethods[pick % std::size(kArrayMethods)]
                                          : kVectorMethods[pick % std::size(kVectorMethods)];
            std::vector<Value> args;
            // Bit 0 asks for a function and the higher bits for further values: 5 gives a function
            // and then two values.
            const uint8_t shape = in.byte();
            // A sort comparator declares two parameters, the other callbacks three.
            if (shape & 1) args.push_back(function_of(m, std::strcmp(method, "sort") == 0 ? 2 : 3));
            for (int n = (shape >> 1) % 5; n > 0; --n) args.push_back(value(m, in));
            // A successful result is also turned into a string, which runs the conversion code on
            // nested and self-containing arrays.
            auto r =
                call_property_value(m, receiver, name_in(m, "http://adobe.com/AS3/2006/builtin", method), args, false);
            if (!r) {
                (void)describe_error(m, r.error());
            } else if (auto t = to_string_full(m, *r); !t) {
                (void)describe_error(m, t.error());
            }
        }
        // The receiver lives in the arena, so the global must let go of it before the arena ends.
        g_receiver = Value::undefined();
        g_m = nullptr;
    });
    g_in = nullptr;
    return 0;
}
