#pragma once
// What the class files' natives share: the receiver's display object and
// strings between the machine and the display list.
#include <string>

#include "core/avm2/error.hpp"
#include "core/avm2/flash/display_link.hpp"
#include "core/avm2/run/parameters_ext.hpp"

namespace pennon_avm2_flash {

// The receiver's display object. Every StageObject of a display class is
// linked once its allocator has run, so a missing link is a host error.
avm2::Result<DisplayObject> receiver_display_object(avm2::Value receiver);

// A script string as UTF-8 (for the display list's string setters).
std::string utf8(avm2::AvmString s);

}  // namespace pennon_avm2_flash
