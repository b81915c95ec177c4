#pragma once
// Loading one DoABC or DoABC2 block into a domain: parse, load and export
// every class, load every script, and give back the entry script (the last)
// unless the block asks for lazy initialisation. The caller runs it.
// `swf_version` is that of the movie holding the block, when known.
#include <cstdint>
#include <optional>
#include <span>

#include "core/avm2/run/machine.hpp"

namespace pennon_core::avm2 {

inline constexpr uint32_t kDoAbcLazyInitialize = 0x01;

Result<std::optional<Script>> do_abc(Avm2& m, std::span<const uint8_t> bytes, std::optional<AvmString> name,
                                     uint32_t flags, Domain domain, std::optional<uint8_t> swf_version = std::nullopt);

}  // namespace pennon_core::avm2
