/*
 * Readies the player's AVM2 globals before looking up its machine; the is_set_up check skips the
 * setup once done.
 */
#include "core/debug_ui/avm2_activation.hpp"

#include "core/avm2/flash/avm2_side.hpp"
#include "core/player/update_context.hpp"

namespace pennon_debug_ui {

pennon_avm2_flash::PlayerMachine* debug_machine(pennon_core::UpdateContext& ctx) {
    if (!ctx.avm2.is_set_up()) ctx.avm2.set_up_globals(ctx);
    return pennon_avm2_flash::machine_of(ctx);
}

}  // namespace pennon_debug_ui
