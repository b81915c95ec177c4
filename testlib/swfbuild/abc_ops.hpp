#pragma once
// The opcode byte of every AVM2 instruction, named k<Kind> after the decoder's
// table, for tests that write method bodies by hand.
#include <cstdint>

#include "swf/avm2/op.hpp"

namespace swfbuild::abc_ops {

enum : std::uint8_t {
#define SWF_AVM2_X(byte, mnemonic, kind, shape) k##kind = byte,
    SWF_AVM2_OPS(SWF_AVM2_X)
#undef SWF_AVM2_X
    // The short forms the table folds into GetLocal and SetLocal.
    kGetLocal0 = 0xD0,
    kGetLocal1 = 0xD1,
    kGetLocal2 = 0xD2,
    kGetLocal3 = 0xD3,
    kSetLocal0 = 0xD4,
    kSetLocal1 = 0xD5,
    kSetLocal2 = 0xD6,
    kSetLocal3 = 0xD7,
};

}  // namespace swfbuild::abc_ops
