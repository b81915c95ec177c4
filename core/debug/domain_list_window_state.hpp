#pragma once
// What the "Domain List" window keeps between frames: the search text as
// typed (lowercased only when compared).
#include <string>

namespace pennon_core {

struct DomainListWindow {
    std::string search;
};

}  // namespace pennon_core
