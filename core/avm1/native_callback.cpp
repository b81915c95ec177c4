// A native's call of a bytecode function through the plain call frames: the
// arguments go on the operand stack as the action loop's calls find them.
#include "core/avm1/native_callback.hpp"

#include <utility>

#include "core/avm1/call_plain.hpp"

namespace pennon_core::avm1::detail {

namespace {

// The caller's mark as the general call would give the callee, for the call.
class CollectableFor {
public:
    CollectableFor(Activation& a, bool on) : a_(a), was_(std::exchange(a.collectable.on, on)) {}
    ~CollectableFor() { a_.collectable.on = was_; }
    CollectableFor(const CollectableFor&) = delete;
    CollectableFor& operator=(const CollectableFor&) = delete;

private:
    Activation& a_;
    bool was_;
};

}  // namespace

std::optional<Result<Value>> native_callback(Activation& caller, Object callee, const Avm1Function& f, Value this_value,
                                             uint8_t depth, std::span<const Value> args, bool collectable) {
    Avm1* rt = caller.avm1;
    if (!rt || &caller.host() != &rt->host || !plain_callable(caller.swf_version(), f) ||
        args.size() > Avm1Function::kWaitingParams)
        return std::nullopt;
    auto& st = rt->stack;
    if (st.size() + args.size() >= Avm1::kStackSoftLimit) return std::nullopt;
    // A clip goes on the stack as its reference, which its parameter would
    // then hold: those take the general call.
    for (const Value& v : args)
        if (v.is_movie_clip() || (v.is_object() && v.get_object().native().is_display_object())) return std::nullopt;
    const size_t n = args.size();
    const Value* const room = st.begin() + st.capacity();
    if (args.data() >= st.begin() && args.data() < room) {
        // Arguments in the stack's storage: copied before pushes overwrite
        // or move them.
        Value held[Avm1Function::kWaitingParams];
        for (size_t i = 0; i < n; ++i) held[i] = args[i];
        st.reserve(st.size() + n);
        for (size_t i = n; i-- > 0;) st.push_unchecked(held[i]);
    } else {
        st.reserve(st.size() + n);
        // The first argument on top.
        for (size_t i = n; i-- > 0;) st.push_unchecked(args[i]);
    }
    const CollectableFor mark(caller, collectable && caller.collectable.on);
    return call_plain_inline(caller, callee, f, this_value, n, depth);
}

}  // namespace pennon_core::avm1::detail
