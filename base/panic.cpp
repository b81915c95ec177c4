#include "base/panic.hpp"

namespace pennon {

void panic(std::string_view message) { throw Panic(std::string(message)); }

}  // namespace pennon
