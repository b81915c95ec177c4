#pragma once
// The two keys a replay finds a recorded fetch by: the strict one (the whole
// URL; a local file by its name and query wherever its folder lies) and the
// loose one (without the query and fragment).
#include <string>
#include <string_view>

namespace pennon_navigator::session {

std::string strict_key(std::string_view method, std::string_view url);
std::string loose_key(std::string_view method, std::string_view url);

}  // namespace pennon_navigator::session
