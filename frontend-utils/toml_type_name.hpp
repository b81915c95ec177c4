#pragma once
// The words the settings readers' warnings use for a TOML value's
// type.
#include <string_view>

#include <toml++/toml.h>

namespace pennon_frontend {

std::string_view toml_type_name(const toml::node& n);

}  // namespace pennon_frontend
