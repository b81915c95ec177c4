#pragma once
// The environment of a program the launcher starts outside its own web
// engine: the engine's library settings taken back to the host's own.
#include <string>
#include <vector>

namespace pennon_launcher {

// "NAME=value" entries: this process's environment, changed only when
// ORVEX_WEBKIT_BUNDLE is set (then that variable and the six library
// variables are dropped, each given back from its "ORVEX_HOST_" copy when
// there is one).
std::vector<std::string> host_environment();
// The same rule on a given environment.
std::vector<std::string> host_environment_of(const std::vector<std::string>& env);

}  // namespace pennon_launcher
