#include "core/avm2/call_stack.hpp"

#include "base/panic.hpp"

namespace pennon_core::avm2 {

void CallStack::pop() {
    if (methods_.empty()) pennon::panic("call stack popped when empty");
    methods_.pop_back();
}

}  // namespace pennon_core::avm2
