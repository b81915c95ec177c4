#pragma once
// flash.net.FileReference and FileReferenceList over the host's file
// dialogs and the loader's upload and download work.
#include "core/avm1/globals/classes.hpp"

namespace pennon_core {
class FileDialogSelection;
}

namespace pennon_core::avm1::globals::file_reference {

// Fills the object from a chosen file; false when it is no FileReference.
bool init_from_file_selection(Activation& activation, Object object, const pennon_core::FileDialogSelection& selection);

}  // namespace pennon_core::avm1::globals::file_reference
