#pragma once
// A DefineFunction body whose parameters and `var` locals are reached only
// by constant names, rewritten once so that they live in registers as a
// DefineFunction2's would.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/avm1/constant_pool.hpp"
#include "core/avm1/decode.hpp"

namespace pennon_core::avm1 {

struct NamedRegisterBody {
    // The body with every read, store and declaration of those names on
    // registers (parameter i in register i + 1, then the locals); null when
    // some name may be reached another way.
    SharedBytes bytes;
    std::uint8_t register_count = 0;
    // The registers the body used itself (global ones in a DefineFunction)
    // are from this one on: own_registers[r] holds global register r (0:
    // unused), each store of it stored into the global one too. Those below
    // are names.
    std::uint8_t own_registers_from = 0;
    std::array<std::uint8_t, 4> own_registers{};
    // The pooled names the decision read, to check a later pool against.
    std::vector<std::pair<std::uint16_t, std::u16string>> pooled;
};

// The rewritten body of [start, end) of `data` for these parameters and
// pool, kept per body (a closure defined each turn is rewritten once).
class NamedRegisterCache {
public:
    std::shared_ptr<const NamedRegisterBody> get(const SharedBytes& data, std::size_t start, std::size_t end,
                                                 std::span<const std::pair<AvmString, std::uint8_t>> params,
                                                 const ConstantPool* pool);

private:
    struct Entry {
        std::weak_ptr<const std::vector<std::uint8_t>> movie;
        std::size_t start = 0, end = 0;
        std::vector<std::u16string> params;
        std::shared_ptr<const NamedRegisterBody> body;
    };
    // By the body's place: its data's address and start.
    std::unordered_multimap<std::size_t, Entry> entries_;
};

// The decision itself (SWF 7 or later: names are case-sensitive).
NamedRegisterBody names_to_registers(std::span<const std::uint8_t> body, std::span<const std::u16string> params,
                                     const ConstantPool* pool);

}  // namespace pennon_core::avm1
