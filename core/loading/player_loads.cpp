#include "core/loading/player_loads.hpp"

#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"
#include "gc/arena.hpp"

namespace pennon_loading {
namespace {

class ManagerLoads final : public pennon_core::LoadService {
public:
    void movie_clip_on_load(pennon_core::UpdateContext& ctx) override {
        load_manager(ctx).write(ctx.mc).movie_clip_on_load(ctx);
    }
    void run_exit_frame(pennon_core::UpdateContext& ctx) override {
        load_manager(ctx).write(ctx.mc).run_exit_frame(ctx);
    }
};

}  // namespace

pennon_gc::Gc<LoadManager> load_manager(pennon_core::UpdateContext& ctx) {
    if (!ctx.root.load_manager) ctx.root.load_manager = ctx.mc.alloc<LoadManager>().erase();
    return ctx.root.load_manager.downcast_unchecked<LoadManager>();
}

std::unique_ptr<pennon_core::LoadService> make_load_service() { return std::make_unique<ManagerLoads>(); }

}  // namespace pennon_loading
