/*
 * Forwards script traces and warnings to the program's log, both at info level.
 */
#include "core/backend/log.hpp"

#include "base/log.hpp"

namespace pennon_core {

void NullLogBackend::avm_trace(std::string_view text) { PENNON_INFO("avm_trace", "{}", text); }
void NullLogBackend::avm_warning(std::string_view text) { PENNON_INFO("avm_warning", "{}", text); }

}  // namespace pennon_core
