/*
 * Queues LocalConnection calls and delivers them later, within one player or over the bus to
 * another. send decides whether a name is reachable and appends to pending; deliver first empties
 * this player's bus inbox, then the pending queue, running methods and reporting a status to each
 * queued message's sender. Both of those run script, which may claim, close or send again. So
 * deliver swaps the queues out, copies a listener before using it and ends each bus borrow before
 * calling one.
 */
#include "core/local_connection/local_connections.hpp"

#include "base/log.hpp"
#include "base/text.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"
#include "core/seams/script_seams.hpp"
#include "url/url.hpp"

namespace pennon_core {
namespace {

constexpr const char* kLcTarget = "pennon_core::local_connection";

std::string_view domain_label(std::string_view domain) {
    const auto dot = domain.rfind('.');
    return dot == std::string_view::npos ? domain : domain.substr(dot + 1);
}

bool is_ipv4_text(std::string_view host) {
    if (host.empty()) return false;
    for (const char c : host)
        if (!(c == '.' || (c >= '0' && c <= '9'))) return false;
    return true;
}

std::vector<ScriptValue> script_arguments(UpdateContext& ctx, LocalConnectionKind::Machine machine,
                                          const std::vector<lso_codec::Shared>& arguments) {
    std::vector<ScriptValue> out;
    out.reserve(arguments.size());
    // A null or unconvertible argument becomes undefined instead of being dropped, so the later
    // ones keep their positions.
    for (const auto& a : arguments) {
        std::optional<ScriptValue> v;
        if (a)
            v = machine == LocalConnectionKind::Machine::Avm1 ? ctx.avm1.from_amf(ctx, *a) : ctx.avm2.from_amf(ctx, *a);
        out.push_back(v ? std::move(*v) : ScriptValue(Undefined{}));
    }
    return out;
}

bool has_root_clip(UpdateContext& ctx) {
    if (ctx.root.root_clip) return true;
    PENNON_WARN("pennon_core::avm1::globals::local_connection",
                "Ignored LocalConnection callback as there's no root movie");
    return false;
}

}  // namespace

// Both references must be visited, or the collector would not learn of them from here.
void LocalConnectionKind::trace(pennon_gc::Tracer& t) const {
    t.visit(object);
    t.visit(domain);
}

void LocalConnectionKind::run_method(UpdateContext& ctx, std::string_view method_name,
                                     std::vector<lso_codec::Shared> arguments) const {
    if (machine == Machine::Avm1) {
        if (!has_root_clip(ctx)) return;
        const auto args = script_arguments(ctx, machine, arguments);
        auto r = ctx.avm1.call_method(ctx, object, method_name, args);
        // An empty r passes silently, so here a missing method leaves no trace and only a script
        // error is logged.
        if (r && !*r) PENNON_ERROR(kLcTarget, "{}", r->error().message);
        return;
    }
    const auto args = script_arguments(ctx, machine, arguments);
    // The connection itself receives the call unless its client property holds an object.
    pennon_gc::GcErased client = object;
    if (auto c = ctx.avm2.get_property(ctx, object, "client"))
        if (const auto* o = std::get_if<pennon_gc::GcErased>(&*c)) client = *o;
    auto r = ctx.avm2.call_method(ctx, client, method_name, args);
    if (r && *r) return;
    // A missing method and a throw both reach the receiver as asyncError.
    ScriptEvent e;
    e.family = ScriptEvent::Family::AsyncError;
    e.type = "asyncError";
    e.text = fmt::format("Error #2095: flash.net.LocalConnection was unable to invoke callback {}.", method_name);
    // Only a throw has an error value to pass on; for a missing method the field stays unset.
    if (r) e.error = ScriptValue(r->error().message);
    (void)ctx.avm2.dispatch_event(ctx, object, object, e);
}

void LocalConnectionKind::send_status(UpdateContext& ctx, std::string_view level) const {
    if (machine == Machine::Avm2) {
        ScriptEvent e;
        e.family = ScriptEvent::Family::Status;
        e.type = "status";
        e.level = std::string(level);
        (void)ctx.avm2.dispatch_event(ctx, object, object, e);
        return;
    }
    // Without a root clip the status is dropped, just as run_method drops the call.
    if (!has_root_clip(ctx)) return;
    auto info = ctx.avm1.new_object(ctx, false);
    if (!info) {
        PENNON_ERROR(kLcTarget, "Unhandled AVM1 error during LocalConnection onStatus: {}", "no info object");
        return;
    }
    if (auto set = ctx.avm1.set_property(ctx, *info, "level", std::string(level)); !set) {
        PENNON_ERROR(kLcTarget, "Unhandled AVM1 error during LocalConnection onStatus: {}", set.error().message);
        return;
    }
    const ScriptValue arg(*info);
    auto r = ctx.avm1.call_method(ctx, object, "onStatus", std::span<const ScriptValue>(&arg, 1));
    if (r && !*r)
        PENNON_ERROR(kLcTarget, "Unhandled AVM1 error during LocalConnection onStatus: {}", r->error().message);
}

std::string LocalConnections::get_domain(std::string_view movie_url) {
    auto url = pennon_url::Url::parse(movie_url);
    if (!url) {
        PENNON_ERROR(kLcTarget, "LocalConnection: Unable to parse movie URL: {}", movie_url);
        // This still works as a domain: the name "chat" becomes "unknown:chat".
        return "unknown";
    }
    if (url->scheme() == "file") return "localhost";
    const auto& host = url->host();
    if (!host || host->empty() || host->front() == '[' || (url->is_special() && is_ipv4_text(*host)))
        return "localhost";
    return *host;
}

std::optional<std::string> LocalConnections::qualify_for_listening(std::string_view domain, std::string_view name) {
    if (name.empty() || name.find(':') != std::string_view::npos) return std::nullopt;
    if (name.front() == '_') return pennon::ascii_lowercase(name);
    std::string q(domain_label(domain));
    q += ':';
    q += name;
    return pennon::ascii_lowercase(q);
}

std::string LocalConnections::qualify_for_sending(std::string_view domain, std::string_view name) {
    std::string lower = pennon::ascii_lowercase(name);
    // Unlike a listener, a sender may name the domain itself: "com:Chat" is only lowercased. An
    // empty name turns into "com:", a form that qualify_for_listening does not produce.
    if (lower.find(':') != std::string::npos || (!lower.empty() && lower.front() == '_')) return lower;
    std::string q(domain_label(domain));
    q += ':';
    q += lower;
    return q;
}

bool LocalConnections::claim_name(std::string name, LocalConnectionKind listener) {
    if (local_listeners.contains(name)) return false;
    if (bus_member) {
        {
            // This borrow has to end before listen takes its own, or the bus would panic. The
            // check is needed because listen replaces any owner without asking.
            BusState::Borrow b(bus_member->state());
            auto it = b->name_owners.find(name);
            if (it != b->name_owners.end() && it->second != bus_member->member_id()) return false;
        }
        bus_member->listen(name);
    }
    local_listeners.emplace(std::move(name), listener);
    return true;
}

// The pointer leads into the table and dies when the entry is erased, so copy the listener before
// running script.
const LocalConnectionKind* LocalConnections::find_listener(const std::string& name) const {
    auto it = local_listeners.find(name);
    return it == local_listeners.end() ? nullptr : &it->second;
}

void LocalConnections::send(std::string_view domain, LocalConnectionKind sender, std::string_view connection_name,
                            std::string method_name, std::vector<lso_codec::Shared> arguments) {
    std::string name = qualify_for_sending(domain, connection_name);
    // Reachability is settled now: a name claimed between this call and deliver still earns the
    // sender an error.
    bool reachable = find_listener(name) != nullptr;
    if (!reachable && bus_member) {
        BusState::Borrow b(bus_member->state());
        auto it = b->name_owners.find(name);
        // An entry of this same member does not count, as the local table has already failed to
        // find the name.
        reachable = it != b->name_owners.end() && it->second != bus_member->member_id();
    }
    QueuedMessage m{std::nullopt, std::move(method_name), sender};
    // An unreachable message keeps its sender for the status but loses its arguments.
    if (reachable) m.target.emplace(std::move(arguments), std::move(name));
    pending.push_back(std::move(m));
}

void LocalConnections::close(const std::string& name) {
    local_listeners.erase(name);
    if (!bus_member) return;
    BusState::Borrow b(bus_member->state());
    auto it = b->name_owners.find(name);
    // A name that another player owns on the bus is left alone.
    if (it != b->name_owners.end() && it->second == bus_member->member_id()) b->name_owners.erase(it);
}

void LocalConnections::deliver(UpdateContext& ctx) {
    LocalConnections& self = ctx.root.local_connections;
    if (self.bus_member) {
        std::vector<BusMessage> inbox;
        {
            BusState::Borrow b(self.bus_member->state());
            // The swap leaves an empty inbox behind and lets the borrow end before any method
            // runs.
            if (auto it = b->inboxes.find(self.bus_member->member_id()); it != b->inboxes.end()) inbox.swap(it->second);
        }
        for (BusMessage& m : inbox) {
            // A listener found now; the table may change under the method it runs.
            const LocalConnectionKind* found = ctx.root.local_connections.find_listener(m.connection_name);
            // No status is sent from here; the sending player reported one when it forwarded the
            // message.
            if (!found) continue;
            const LocalConnectionKind listener = *found;
            listener.run_method(ctx, m.method_name, std::move(m.arguments));
        }
    }
    std::vector<QueuedMessage> queue;
    // Taken after the inbox loop, so messages sent by the methods run there go out in this same
    // call. Those sent during the loop below wait for the next deliver, which keeps two
    // connections that answer each other from looping forever.
    queue.swap(ctx.root.local_connections.pending);
    for (QueuedMessage& m : queue) {
        if (!m.target) {
            m.sender.send_status(ctx, "error");
            continue;
        }
        auto& [arguments, name] = *m.target;
        LocalConnections& lcs = ctx.root.local_connections;
        if (const LocalConnectionKind* found = lcs.find_listener(name)) {
            const LocalConnectionKind listener = *found;
            // The sender hears first. Should its handler close the listener, the copy above still
            // receives the call.
            m.sender.send_status(ctx, "status");
            listener.run_method(ctx, m.method_name, std::move(arguments));
            continue;
        }
        bool forwarded = false;
        if (lcs.bus_member) {
            // Ownership is looked up again because it may have changed since send. The borrow ends
            // before send_status runs script.
            BusState::Borrow b(lcs.bus_member->state());
            auto it = b->name_owners.find(name);
            if (it != b->name_owners.end() && it->second != lcs.bus_member->member_id()) {
                // An owner found in name_owners has an inbox: join creates it, and leave removes
                // it together with the names.
                b->inboxes[it->second].push_back(BusMessage{std::move(arguments), name, m.method_name});
                forwarded = true;
            }
        }
        m.sender.send_status(ctx, forwarded ? "status" : "error");
    }
}

void LocalConnections::trace(pennon_gc::Tracer& t) const {
    t.visit(pending);
    for (const auto& [name, listener] : local_listeners) t.visit(listener);
}

}  // namespace pennon_core
