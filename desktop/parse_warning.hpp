#pragma once
// The settings readers' warnings live with the front-end utilities.
#include "frontend-utils/parse_warning.hpp"

namespace pennon_desktop {
using pennon_frontend::ParseContext;
using pennon_frontend::ParseWarning;
}  // namespace pennon_desktop
