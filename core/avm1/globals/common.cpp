#include "core/avm1/globals/common.hpp"

#include "core/scripting/stub.hpp"

namespace pennon_core::avm1::globals {

void stub_method(Activation& activation, std::string_view cls, std::string_view member) {
    if (auto* stubs = activation.context().stubs) stubs->encounter(pennon_core::Stub::avm1_method(cls, member));
}

void stub_constructor(Activation& activation, std::string_view cls) {
    if (auto* stubs = activation.context().stubs) stubs->encounter(pennon_core::Stub::avm1_constructor(cls));
}

}  // namespace pennon_core::avm1::globals
