#pragma once
// A method whose ops do no more than compare its Number and int parameters
// and return constants, as most sort comparators do
// (`a < b ? -1 : (a > b ? 1 : 0)`): a pure function of its arguments. Its
// answer can be given without entering the interpreter loop; nothing of the
// run could be seen but its time, which the caller still counts.
#include <cstdint>
#include <optional>
#include <vector>

#include "core/avm2/run/machine.hpp"
#include "core/avm2/value.hpp"
#include "core/avm2/verify/op.hpp"

namespace pennon_core::avm2 {

class Decision {
public:
    // The decision the verified ops make, when they make no more than one.
    static std::optional<Decision> of(Avm2& m, const verify::VerifiedInfo& info);

    // The returned value, for the registers of a plain entry (the receiver,
    // then the parameters in the kinds the entry gave them).
    Value answer(const Value* regs) const noexcept {
        const Step* s = steps_.data();
        while (!s->leaf) {
            const double x = regs[s->x].numeric(), y = regs[s->y].numeric();
            bool r;
            switch (s->kind) {
                case verify::CompareKind::LessThan: r = x < y; break;
                case verify::CompareKind::LessEquals: r = x <= y; break;
                case verify::CompareKind::GreaterThan: r = x > y; break;
                case verify::CompareKind::GreaterEquals: r = x >= y; break;
                default: r = x == y; break;
            }
            s = steps_.data() + (r == s->when ? s->then : s->otherwise);
        }
        return s->value;
    }

private:
    // A comparison of two parameters and where each outcome goes, or the
    // value returned.
    struct Step {
        bool leaf = false;
        verify::CompareKind kind = verify::CompareKind::LessThan;
        bool when = false;
        uint32_t x = 0, y = 0;
        uint32_t then = 0, otherwise = 0;
        Value value;
    };
    class Builder;

    std::vector<Step> steps_;
};

}  // namespace pennon_core::avm2
