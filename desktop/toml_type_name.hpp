#pragma once
#include "frontend-utils/toml_type_name.hpp"

namespace pennon_desktop {
using pennon_frontend::toml_type_name;
}  // namespace pennon_desktop
