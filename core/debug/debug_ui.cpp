/*
 * Empties the save queue by swapping, without copying file bytes.
 */
#include "core/debug/debug_ui.hpp"

namespace pennon_core {

std::vector<ItemToSave> DebugUi::take_items_to_save() {
    std::vector<ItemToSave> out;
    out.swap(items_to_save);
    return out;
}

}  // namespace pennon_core
