#pragma once
// The choices root movie installation makes from the movie and the settings.
#include <cstdint>
#include <string>

#include "core/player/player_settings.hpp"
#include "core/seams/api_version.hpp"
#include "gc/gc.hpp"

namespace pennon_core {

// The ActionScript 3 API version of a root movie of this SWF version.
avm2::ApiVersion root_api_version(std::uint8_t swf_version, PlayerRuntime runtime);
// What an ActionScript 1/2 root reads as $version: "LNX 32,0,0,0".
std::string version_string(PlayerPlatform platform, std::uint8_t player_version);

struct UpdateContext;
// Defines the root movie's parameters, in order, then $version as text
// variables of an ActionScript 1/2 root's object.
void define_root_variables(UpdateContext& ctx, pennon_gc::GcErased object);

}  // namespace pennon_core
