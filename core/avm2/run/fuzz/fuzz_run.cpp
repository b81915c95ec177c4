// Loads arbitrary ABC files into a machine with the builtin library and runs
// each one's entry script, with the optimiser on and off. Every failure must
// come back as an error; the time limit runs on a clock that moves on with
// each reading, so endless loops end.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>

#include "core/avm2/error_messages.hpp"
#include "core/avm2/run/do_abc.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/tests/strings_arena.hpp"
#include "core/common/string_context.hpp"

using namespace pennon_core::avm2;
using pennon_common::avm_string::StringContext;

namespace {

std::chrono::nanoseconds g_now{0};
std::chrono::nanoseconds moving_clock() {
    g_now += std::chrono::milliseconds(50);
    return g_now;
}

// The native stack measured from the run's start.
struct AddressCheck : NativeStackCheck {
    uintptr_t base = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    size_t used() const noexcept {
        const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
        return here < base ? base - here : 0;
    }
    bool below_soft_line() noexcept override { return used() > (2u << 20); }
    uint32_t amf_depth_limit() noexcept override {
        const size_t free = used() < (2u << 20) ? (2u << 20) - used() : 0;
        return static_cast<uint32_t>(std::min<size_t>(free > (128u << 10) ? (free - (128u << 10)) / 1024 : 0, 1024));
    }
    bool below_hard_line() noexcept override { return used() > (2u << 20) + (256u << 10); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    set_error_message_table(&error_message_text);
    for (bool optimize : {true, false}) {
        avm2_test::with_strings_arena([&](pennon_gc::Mutation& mc, StringContext& strings) {
            Context cx{strings};
            Avm2 m(cx);
            AddressCheck guard;
            m.stack_check = &guard;
            m.optimize = optimize;
            m.now = &moving_clock;
            m.max_duration = std::chrono::seconds(1);
            const Domain stage = movie_domain(mc, cx.builtin_domain);
            auto entry = do_abc(m, {data, size}, std::nullopt, 0, stage);
            if (!entry) {
                (void)entry.error().text();
                return;
            }
            if (*entry)
                if (auto r = ensure_script_initialized(m, **entry); !r) (void)describe_error(m, r.error());
        });
    }
    return 0;
}
