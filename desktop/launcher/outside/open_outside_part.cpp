/*
 * Offers the launcher's open_outside to users of the parts namespace.
 */
#include "desktop/launcher/entry/parts.hpp"
#include "desktop/launcher/outside/open_outside.hpp"

namespace pennon_launcher::parts {

// The qualified name is needed: a bare open_outside would find this function first and call itself
// without end.
void open_outside(const std::string& address) { pennon_launcher::open_outside(address); }

}  // namespace pennon_launcher::parts
