#pragma once
// Classes by their dotted names ("flash.display.MovieClip", "a.b.Main"), as
// SymbolClass tags and the player name them.
#include <string_view>

#include "core/avm2/class.hpp"
#include "core/avm2/class_object.hpp"
#include "core/avm2/domain.hpp"
#include "core/avm2/multiname.hpp"
#include "core/avm2/run/machine.hpp"

namespace pennon_avm2_flash {

namespace avm2 = pennon_core::avm2;

// "a.b.C" is the public name C of package a.b, as the root movie's
// version sees it.
avm2::Multiname dotted_name(avm2::Context& cx, std::string_view dotted);
// The class of that name in the domain or its parents; null when missing.
avm2::Class find_class(avm2::Context& cx, avm2::Domain domain, std::string_view dotted);
// A class of the builtin library.
avm2::Class builtin_class(avm2::Context& cx, std::string_view dotted);
// The class object of a loaded class, running the script of the domain
// (or of its parents) that defines it when it has not run yet.
avm2::Result<avm2::ClassObject> class_object_in(avm2::Avm2& m, avm2::Domain domain, avm2::Class cls);
// The class is `base` or extends it.
bool extends(avm2::Class cls, avm2::Class base) noexcept;

}  // namespace pennon_avm2_flash
