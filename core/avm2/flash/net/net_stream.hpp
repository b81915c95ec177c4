#pragma once
// The player's NetStream behind a NetStream object (for Video.attachNetStream).
#include <optional>

#include "core/avm2/value.hpp"
#include "core/streams/net_stream.hpp"

namespace pennon_avm2_flash {

std::optional<pennon_streams::NetStream> net_stream_of(pennon_core::avm2::Value v);

}  // namespace pennon_avm2_flash
