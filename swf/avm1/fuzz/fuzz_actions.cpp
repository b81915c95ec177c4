// Decodes arbitrary bytes as an action block, and every nested body inside it,
// checking that each action moves the cursor and that bodies stay inside their
// block.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "swf/avm1/read.hpp"

namespace {

using namespace swf::avm1::types;
using Bytes = std::span<const std::uint8_t>;

// An empty body has no bytes to place, so its pointer isn't compared. Other bodies must lie wholly
// inside the block that holds them.
void check_inside(Bytes body, Bytes block) {
    if (body.empty()) return;
    if (body.data() < block.data() || body.data() + body.size() > block.data() + block.size()) std::abort();
}

void decode(Bytes block, int depth) {
    swf::avm1::read::Reader r(block, 10);
    while (!r.empty()) {
        const std::size_t before = r.remaining();
        auto action = r.read_action();
        // A failed action has to consume bytes too, or this loop would never end.
        if (r.remaining() >= before) std::abort();
        if (!action) continue;
        auto nested = [&](Bytes body) {
            check_inside(body, block);
            // The outer block has depth 0, so bodies are decoded down to depth 4. Deeper ones are
            // still checked for their bounds, but the recursion stops there.
            if (depth < 4) decode(body, depth + 1);
        };
        if (auto f = action->get<DefineFunction>()) nested(f->actions);
        if (auto f = action->get<DefineFunction2>()) nested(f->actions);
        if (auto w = action->get<With>()) nested(w->actions);
        if (auto t = action->get<Try>()) {
            nested(t->try_actions);
            if (t->catch_) nested(t->catch_->second);
            if (t->finally_actions) nested(*t->finally_actions);
        }
        // Strings in a Push are views into the block, so they get the same check.
        if (auto p = action->get<Push>())
            for (const auto& v : p->values)
                if (auto s = std::get_if<swf::SwfStr>(&v)) check_inside(s->bytes(), block);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    decode({data, size}, 0);
    return 0;
}
