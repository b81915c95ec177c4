// The application domain of a movie a Loader loads: the LoaderContext's
// applicationDomain (the loader's own domain shares its classes both ways),
// else a new child of the loading code's domain, so that the content sees
// the loader's classes and its own stay apart. A remote movie's content from
// another origin never shares a domain: its code stays its own.
#include "core/avm2/domain.hpp"
#include "core/avm2/flash/avm2_side.hpp"
#include "core/avm2/flash/class_lookup.hpp"
#include "core/avm2/flash/display_link.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/service_allocators.hpp"
#include "core/common/swf_movie.hpp"
#include "core/fetch/policy_files.hpp"

namespace pennon_avm2_flash {

namespace {

// The domain of the context's applicationDomain; null when it holds none.
avm2::Domain context_domain(PlayerMachine& pm, pennon_gc::GcErased loader_context) {
    const avm2::Object context = object_from_erased(loader_context);
    auto v =
        avm2::get_property_value(pm.machine(), avm2::Value::object(context), dotted_name(pm.cx(), "applicationDomain"));
    if (!v || !v->is_object() || v->as_object().kind != avm2::ObjectKind::DomainObject) return avm2::Domain();
    return avm2::payload_of<avm2::DomainPayload>(v->as_object()).domain;
}

}  // namespace

void PlayerAvm2Side::choose_content_domain(pennon_core::UpdateContext& ctx,
                                           const pennon_common::tag_utils::SwfMovie& movie,
                                           std::optional<pennon_gc::GcErased> loader_context,
                                           pennon_gc::GcErased default_domain) {
    if (!machine_ || !movie.gc()) return;
    PlayerMachine& pm = *machine_;
    PlayerMachine::Entered entered(pm, ctx);
    avm2::Domain domain;
    if (loader_context && !pennon_core::foreign_to_remote_root(ctx, movie->url))
        domain = context_domain(pm, *loader_context);
    if (!domain) {
        const avm2::Domain parent =
            default_domain ? default_domain.downcast_unchecked<avm2::DomainData>() : pm.cx().builtin_domain;
        domain = avm2::movie_domain(pm.cx().mc(), parent);
    }
    pm.set_domain_of_movie(movie.gc(), domain);
}

}  // namespace pennon_avm2_flash
