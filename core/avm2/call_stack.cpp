/*
 * Raises the panic for a pop on an empty stack, out of line from the pop itself.
 */
#include "core/avm2/call_stack.hpp"

#include "base/panic.hpp"

namespace pennon_core::avm2 {

void CallStack::popped_when_empty() { pennon::panic("call stack popped when empty"); }

}  // namespace pennon_core::avm2
