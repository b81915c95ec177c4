#pragma once
// The in-place TOML editor lives with the front-end utilities.
#include "frontend-utils/toml_edit.hpp"

namespace pennon_desktop {
namespace toml_edit = pennon_frontend::toml_edit;
}  // namespace pennon_desktop
