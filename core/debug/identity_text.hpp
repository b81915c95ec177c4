#pragma once
// How the debug windows name an object by its address: "0x" and lowercase
// hexadecimal digits without leading zeros.
#include <string>

namespace pennon_core {

std::string identity_text(const void* address);

}  // namespace pennon_core
