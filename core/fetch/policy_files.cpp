/*
 * Decides from policy files whether a movie may read another origin's data or pixels, or open a
 * socket. Each policy address is asked for once, and its PolicyEntry is shared by all who wait for
 * the answer. fetch_data and socket_permitted gather what a check needs, then return coroutines
 * that wait without holding the player's lock. A policy load has to finish its entry on every
 * path, since that is what wakes the waiters. Pixel checks don't wait: check_pixel_policy starts
 * the load and pixel_access reads what has arrived.
 */
#include "core/fetch/policy_files.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "base/log.hpp"
#include "base/text.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"
#include "url/url.hpp"

namespace pennon_core {
namespace {

constexpr const char* kTarget = "pennon_core::policy";
// How long the host's port 843 has to answer before the others are asked.
constexpr std::chrono::milliseconds kMasterSocketWait{3000};
constexpr std::uint16_t kMasterSocketPort = 843;

struct Origin {
    std::string scheme;
    std::string host;
    std::uint16_t port = 0;
    bool operator==(const Origin&) const = default;
};

std::optional<Origin> origin_of(const pennon_url::Url& url) {
    if (!url.host() || url.host()->empty()) return std::nullopt;
    const auto port = url.port() ? url.port() : pennon_url::default_port(url.scheme());
    if (!port) return std::nullopt;
    return Origin{url.scheme(), *url.host(), *port};
}

bool is_http(std::string_view scheme) { return scheme == "http" || scheme == "https"; }

// "http://host:8080" (the port only when it is not the scheme's own).
std::string origin_text(const Origin& o) {
    // This text also starts the keys of the policy entries, so one origin must have one spelling
    // or its policy would be loaded twice.
    if (pennon_url::default_port(o.scheme) == o.port) return fmt::format("{}://{}", o.scheme, o.host);
    return fmt::format("{}://{}:{}", o.scheme, o.host, o.port);
}

// What a policy's answer reads as; logged once, when it arrives.
std::optional<PolicyFile> read_answer(std::string_view where, std::string_view text) {
    // A policy that can't be parsed counts as none at all, so it grants nothing.
    auto policy = parse_policy_file(text);
    if (!policy) {
        PENNON_WARN(kTarget, "Ignoring the policy file at {}: {}", where, policy.error());
        return std::nullopt;
    }
    PENNON_INFO(kTarget, "Policy file at {}: {} allow-access-from entries", where, policy->allow.size());
    return std::move(*policy);
}

pennon::Future<LoadResult> load_http_policy(std::weak_ptr<SharedPlayer> weak, std::string url,
                                            std::shared_ptr<PolicyEntry> entry) {
    std::optional<pennon::Future<FetchResult>> fetching;
    if (auto strong = weak.lock()) {
        std::lock_guard lock(strong->mutex);
        // The request is started under the lock but awaited after the lock and the strong pointer
        // are gone, so a slow server neither blocks the player nor keeps it alive. It goes to the
        // navigator directly, so the compatibility rules don't touch policy loads.
        fetching.emplace(strong->player->navigator().fetch(Request::get(url)));
    }
    if (!fetching) {
        // The entry is finished even when the player is gone; a waiter would otherwise stay
        // pending for good.
        entry->finish(std::nullopt);
        // The load reports plain completion whatever came of it; the outcome travels through the
        // entry.
        co_return LoadResult{};
    }
    FetchResult response = co_await *fetching;
    if (!response) {
        PENNON_INFO(kTarget, "No policy file at {}: {}", url, response.error().error.display());
        entry->finish(std::nullopt);
        co_return LoadResult{};
    }
    // A policy speaks only for the server it came from.
    const auto final_url = pennon_url::Url::parse((*response)->url());
    const auto asked = pennon_url::Url::parse(url);
    // A redirect within the origin is accepted, such as from /crossdomain.xml to /policy.xml. One
    // from http to https on the same host is not, since scheme and port differ.
    if (!final_url || !asked || origin_of(*final_url) != origin_of(*asked)) {
        PENNON_WARN(kTarget, "Ignoring the policy file at {}: it was redirected to {}", url, (*response)->url());
        entry->finish(std::nullopt);
        co_return LoadResult{};
    }
    pennon::Future<BodyResult> reading = (*response)->body();
    BodyResult body = co_await reading;
    if (!body) {
        PENNON_INFO(kTarget, "No policy file at {}: {}", url, body.error().display());
        entry->finish(std::nullopt);
        co_return LoadResult{};
    }
    entry->finish(read_answer(url, std::string_view(reinterpret_cast<const char*>(body->data()), body->size())));
    co_return LoadResult{};
}

pennon::Future<LoadResult> load_socket_policy(std::weak_ptr<SharedPlayer> weak, std::string host, std::uint16_t port,
                                              std::chrono::milliseconds timeout, std::shared_ptr<PolicyEntry> entry) {
    std::optional<pennon::Future<std::expected<std::string, LoadError>>> asking;
    if (auto strong = weak.lock()) {
        std::lock_guard lock(strong->mutex);
        // As for an http policy, the lock covers only the start of the request. The timeout is the
        // navigator's to apply, and its expiry is expected back as an error.
        asking.emplace(strong->player->navigator().fetch_socket_policy(host, port, timeout));
    }
    if (!asking) {
        entry->finish(std::nullopt);
        co_return LoadResult{};
    }
    auto answer = co_await *asking;
    const std::string where = fmt::format("xmlsocket://{}:{}", host, port);
    if (!answer) {
        PENNON_INFO(kTarget, "No socket policy at {}: {}", where, answer.error().display());
        entry->finish(std::nullopt);
        co_return LoadResult{};
    }
    entry->finish(read_answer(where, *answer));
    co_return LoadResult{};
}

// Under the player's lock.
std::shared_ptr<PolicyEntry> http_entry(const std::shared_ptr<SharedPlayer>& shared, const std::string& url) {
    auto [entry, fresh] = shared->player->policy_files().entry(url);
    // Only the call that created the entry starts a load. Later calls share it, finished or not,
    // so an address that gave no policy isn't asked again.
    if (fresh) shared->player->navigator().spawn_future(load_http_policy(shared, url, entry));
    return entry;
}

std::shared_ptr<PolicyEntry> socket_entry(const std::shared_ptr<SharedPlayer>& shared, const std::string& host,
                                          std::uint16_t port, std::chrono::milliseconds timeout) {
    // The timeout is not part of the key: the first asker's timeout holds for whoever shares the
    // entry.
    auto [entry, fresh] = shared->player->policy_files().entry(fmt::format("xmlsocket://{}:{}", host, port));
    if (fresh) shared->player->navigator().spawn_future(load_socket_policy(shared, host, port, timeout, entry));
    return entry;
}

// Awaited as a named local: g++ 12 may destroy a temporary awaited in a
// coroutine twice.
struct PolicyWait {
    // Holding the entry here keeps it alive until the wait is over.
    std::shared_ptr<PolicyEntry> entry;
    pennon::Poll<std::optional<PolicyFile>> poll(const pennon::Waker& waker) { return entry->poll(waker); }
};

// What the data check needs once the policies are in.
struct DataCheck {
    std::string movie_url;
    std::string target_url;
    std::string movie_host;
    bool movie_secure = false;
    // Set when the target is https; the policy comes from the target's origin, so it has the same
    // scheme.
    bool policy_secure = false;
    Origin from;  // the movie's
    Origin to;    // the target's
    // None when the target is the movie's own origin.
    std::shared_ptr<PolicyEntry> master;
    // Asked for only when the master policy lets them speak.
    std::vector<std::string> named;
};

ErrorResponse refused(const DataCheck& check) {
    return ErrorResponse{check.target_url,
                         LoadError(LoadError::Kind::SecurityViolation,
                                   fmt::format("{} cannot load data from {}.", check.movie_url, check.target_url))};
}

// Whether the origin's master policy lets the movie in (for a redirect's end).
pennon::Future<bool> master_grants(std::weak_ptr<SharedPlayer> weak, DataCheck check, Origin origin) {
    // The lambda confines the lock and the strong pointer, so both are released before the
    // co_await below.
    auto entry = [&]() -> std::shared_ptr<PolicyEntry> {
        const auto shared = weak.lock();
        if (!shared) return nullptr;
        std::lock_guard lock(shared->mutex);
        return http_entry(shared, origin_text(origin) + "/crossdomain.xml");
    }();
    if (!entry) co_return false;
    PolicyWait wait{std::move(entry)};
    const std::optional<PolicyFile> master = co_await wait;
    // Only the master is asked here; files the movie named are not tried, even where the master
    // would let them speak. A master without site_control is not refused for that, as an empty
    // optional differs from None.
    co_return master &&
        master->site_control !=
            MetaPolicy::None&& grants_data(*master, check.movie_host, check.movie_secure, origin.scheme == "https");
}

// A load that ends elsewhere than it was sent (a redirect) reads the end's
// answer only where the end's origin lets the movie in too.
pennon::Future<FetchResult> fetch_checking_end(std::weak_ptr<SharedPlayer> weak, Request request, FetchKind kind,
                                               DataCheck check) {
    std::optional<pennon::Future<FetchResult>> started = [&]() -> std::optional<pennon::Future<FetchResult>> {
        const auto shared = weak.lock();
        if (!shared) return std::nullopt;
        std::lock_guard lock(shared->mutex);
        // Player::fetch applies the compatibility rules, so the end URL can differ from the target
        // through a rewrite as well as a redirect. Both meet the check below.
        return shared->player->fetch(std::move(request), kind);
    }();
    if (!started) co_return std::unexpected(refused(check));
    pennon::Future<FetchResult> fetching = std::move(*started);
    FetchResult result = co_await fetching;
    if (!result) co_return result;
    const std::string end_url = (*result)->url();
    // Not redirected: the target's origin, checked before the load.
    if (end_url == check.target_url) co_return result;
    const auto end = pennon_url::Url::parse(end_url);
    const auto origin = end ? origin_of(*end) : std::nullopt;
    // The movie's own origin needs no grant, and the target's was settled before the load, so a
    // redirect that only changes the path passes here.
    if (origin && (*origin == check.from || *origin == check.to)) co_return result;
    bool allowed = false;
    // An end without an origin, or on a scheme other than http and https, is refused without
    // asking for a policy.
    if (origin && is_http(origin->scheme)) {
        pennon::Future<bool> asking = master_grants(weak, check, *origin);
        allowed = co_await asking;
    }
    if (allowed) co_return result;
    PENNON_WARN(kTarget, "{} may not read {}, where {} led: no policy file allows it", check.movie_url, end_url,
                check.target_url);
    // The error then names the address that was refused, not the one first asked for.
    check.target_url = end_url;
    co_return std::unexpected(refused(check));
}

pennon::Future<FetchResult> checked_fetch(std::weak_ptr<SharedPlayer> weak, Request request, FetchKind kind,
                                          DataCheck check) {
    if (!check.master) {
        pennon::Future<FetchResult> same = fetch_checking_end(weak, std::move(request), kind, std::move(check));
        co_return co_await same;
    }
    PolicyWait master_wait{check.master};
    const std::optional<PolicyFile> master = co_await master_wait;
    // Without a word from the master policy, it alone may speak.
    const MetaPolicy meta = master ? master->site_control.value_or(MetaPolicy::MasterOnly) : MetaPolicy::MasterOnly;
    bool allowed = false;
    // None overrules even the master's own entries, so this is tested before them.
    if (meta != MetaPolicy::None) {
        allowed = master && grants_data(*master, check.movie_host, check.movie_secure, check.policy_secure);
        // The named files are asked one at a time, in the order the movie named them, and only
        // after the master has granted nothing itself. The first grant ends the search, so files
        // after it are not requested by this check.
        if (!allowed && meta == MetaPolicy::All) {
            for (const std::string& url : check.named) {
                auto entry = [&]() -> std::shared_ptr<PolicyEntry> {
                    const auto shared = weak.lock();
                    if (!shared) return nullptr;
                    std::lock_guard lock(shared->mutex);
                    return http_entry(shared, url);
                }();
                // Without the player no further policy can be asked for, and the load is refused.
                if (!entry) break;
                PolicyWait wait{std::move(entry)};
                const std::optional<PolicyFile> named = co_await wait;
                if (named && grants_data(*named, check.movie_host, check.movie_secure, check.policy_secure)) {
                    allowed = true;
                    break;
                }
            }
        }
    }
    if (!allowed) {
        PENNON_WARN(kTarget, "{} may not read {}: no policy file allows it", check.movie_url, check.target_url);
        co_return std::unexpected(refused(check));
    }
    // A granted target may still redirect elsewhere, so the load goes through the end check and
    // not straight to the player.
    pennon::Future<FetchResult> fetching = fetch_checking_end(weak, std::move(request), kind, std::move(check));
    co_return co_await fetching;
}

pennon::Future<FetchResult> refused_now(ErrorResponse error) { co_return std::unexpected(std::move(error)); }

// The directory a policy file speaks for: its own and those below.
bool in_scope(const pennon_url::Url& policy, const pennon_url::Url& target) {
    const std::string path = policy.path();
    // For "/a/b/policy.xml" the directory is "/a/b/": it covers "/a/b/c/data.xml" but not
    // "/a/data.xml". Keeping the final slash stops it from covering "/a/bc/".
    const std::string dir = path.substr(0, path.rfind('/') + 1);
    return target.path().starts_with(dir);
}

pennon::Future<bool> checked_socket(std::weak_ptr<SharedPlayer> weak, std::string movie_host, std::string host,
                                    std::uint16_t port, std::chrono::milliseconds timeout,
                                    std::vector<std::uint16_t> named_ports) {
    // The reference captures stay valid across the waits, because the parameters live in the
    // coroutine's frame along with the lambda.
    auto ask = [&](std::uint16_t at, std::chrono::milliseconds wait) -> std::shared_ptr<PolicyEntry> {
        const auto shared = weak.lock();
        if (!shared) return nullptr;
        std::lock_guard lock(shared->mutex);
        return socket_entry(shared, host, at, wait);
    };
    // The master port gets the shorter of the two waits: a timeout of 20 seconds is cut to 3,
    // while one of 1 second stays.
    auto master_entry = ask(kMasterSocketPort, std::min(timeout, kMasterSocketWait));
    if (!master_entry) co_return false;
    PolicyWait master_wait{std::move(master_entry)};
    const std::optional<PolicyFile> master = co_await master_wait;
    // A missing master or site_control means All here, while the data check takes it as
    // MasterOnly. A server that doesn't answer on the master port can therefore still grant
    // through another port.
    const MetaPolicy meta = master ? master->site_control.value_or(MetaPolicy::All) : MetaPolicy::All;
    if (meta == MetaPolicy::None) co_return false;
    if (master && grants_port(*master, movie_host, port)) co_return true;
    if (meta == MetaPolicy::MasterOnly) co_return false;
    // The port to be opened is itself asked for a policy, after the ones the movie named, and only
    // once if it is among them.
    if (std::find(named_ports.begin(), named_ports.end(), port) == named_ports.end()) named_ports.push_back(port);
    for (const std::uint16_t at : named_ports) {
        // The master port has already been asked, and its answer didn't grant the port.
        if (at == kMasterSocketPort) continue;
        // A policy served from a port anyone may open grants no port below 1024.
        if (at >= 1024 && port < 1024) continue;
        auto entry = ask(at, timeout);
        if (!entry) co_return false;
        PolicyWait wait{std::move(entry)};
        const std::optional<PolicyFile> policy = co_await wait;
        if (policy && grants_port(*policy, movie_host, port)) co_return true;
    }
    co_return false;
}

// Wraps a verdict that needs no waiting in the future type socket_permitted returns.
pennon::Future<bool> answer(bool value) { co_return value; }

}  // namespace

Requester requester_of(const UpdateContext& ctx) {
    const auto& movie = ctx.root.root_movie;
    if (!movie.gc()) return Requester{};
    return Requester{movie->url, movie->sandbox_type == pennon_common::sandbox::SandboxType::Remote};
}

pennon::Poll<std::optional<PolicyFile>> PolicyEntry::poll(const pennon::Waker& waker) {
    std::lock_guard lock(mutex_);
    // The policy is copied out, not moved, as other waiters share this entry.
    if (done_) return policy_;
    // A waker that would wake the same task is stored once, however often that task polls.
    // Checking done_ and adding the waker under one lock means a finish can't slip in between and
    // leave the waiter asleep.
    if (std::none_of(waiters_.begin(), waiters_.end(), [&](const pennon::Waker& w) { return w.will_wake(waker); }))
        waiters_.push_back(waker);
    return pennon::pending;
}

// The outer optional is empty while the load is pending; the inner one is empty when the load
// ended without a usable policy.
std::optional<std::optional<PolicyFile>> PolicyEntry::peek() {
    std::lock_guard lock(mutex_);
    if (!done_) return std::nullopt;
    return policy_;
}

void PolicyEntry::finish(std::optional<PolicyFile> policy) {
    std::vector<pennon::Waker> waiters;
    {
        std::lock_guard lock(mutex_);
        // The first answer stands; a second call changes nothing and wakes nobody.
        if (done_) return;
        done_ = true;
        policy_ = std::move(policy);
        waiters.swap(waiters_);
    }
    // The wakers run after the lock is released, since a woken task may poll at once and needs the
    // same mutex.
    for (const auto& w : waiters) w.wake();
}

void PolicyFiles::name(std::string url) {
    // The set drops repeats, while the vector keeps the order in which the files were named, which
    // is the order they are asked in.
    if (named_set_.insert(url).second) named_.push_back(std::move(url));
}

std::pair<std::shared_ptr<PolicyEntry>, bool> PolicyFiles::entry(const std::string& key) {
    // The flag is true only for the call that creates the entry. That caller has to start a load
    // that finishes it, or its waiters are never woken.
    auto [it, fresh] = entries_.try_emplace(key);
    if (fresh) it->second = std::make_shared<PolicyEntry>();
    return {it->second, fresh};
}

const std::expected<pennon_url::Url, pennon_url::ParseError>& PolicyFiles::movie_url(const std::string& url) {
    // Holds one parsed URL, and parses again only when the text changes. The returned reference is
    // to that slot, so a call with another URL changes what earlier references show.
    if (url != movie_text_) {
        movie_url_ = pennon_url::Url::parse(url);
        movie_text_ = url;
    }
    return movie_url_;
}

std::shared_ptr<PolicyEntry> PolicyFiles::find(const std::string& key) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : it->second;
}

PolicyFiles& Player::policy_files() {
    if (!policy_files_) policy_files_ = std::make_shared<PolicyFiles>();
    return *policy_files_;
}

void name_policy_file(UpdateContext& ctx, std::string_view url) {
    auto absolute = pennon_url::Url::parse(url);
    // An address that doesn't parse on its own, such as a relative one, is resolved by the
    // navigator. Storing the absolute form lets two spellings of one address count as the same
    // file.
    if (!absolute) absolute = ctx.navigator.resolve_url(std::string(url));
    if (!absolute) {
        PENNON_WARN(kTarget, "Ignoring the policy file {}: {}", url, absolute.error());
        return;
    }
    ctx.player_handle()->player->policy_files().name(absolute->href());
}

namespace {

// Another origin than the movie's, for a remote movie: the target and its
// origin; none when the movie is local or the target its own.
struct Foreign {
    pennon_url::Url target;
    Origin from;
    Origin to;
};
std::optional<Foreign> foreign_origin(UpdateContext& ctx, std::string_view url) {
    const Requester who = requester_of(ctx);
    if (!who.remote) return std::nullopt;
    const auto& movie = ctx.player_handle()->player->policy_files().movie_url(who.movie_url);
    auto target = pennon_url::Url::parse(url);
    if (!target) target = ctx.navigator.resolve_url(std::string(url));
    if (!movie || !target) return std::nullopt;
    const auto from = origin_of(*movie);
    const auto to = origin_of(*target);
    if (!from || !to || *from == *to) return std::nullopt;
    return Foreign{std::move(*target), *from, *to};
}

}  // namespace

void check_pixel_policy(UpdateContext& ctx, std::string_view url) {
    const auto foreign = foreign_origin(ctx, url);
    if (!foreign || !is_http(foreign->to.scheme)) return;
    const auto shared = ctx.player_handle();
    // The mark is set before the policy has arrived. From here on pixel_access answers NotGranted
    // until a policy grants the movie, where without the mark it would say Unchecked.
    shared->player->policy_files().mark_checked(foreign->target.href());
    (void)http_entry(shared, origin_text(foreign->to) + "/crossdomain.xml");
}

PixelAccess pixel_access(UpdateContext& ctx, std::string_view url) {
    const auto foreign = foreign_origin(ctx, url);
    if (!foreign) return PixelAccess::Readable;
    PolicyFiles& files = ctx.player_handle()->player->policy_files();
    // The mark is looked up by the target's full address, not its origin, so another picture on
    // the same server needs its own check.
    if (!files.checked(foreign->target.href())) return PixelAccess::Unchecked;
    const auto entry = files.find(origin_text(foreign->to) + "/crossdomain.xml");
    const auto answer = entry ? entry->peek() : std::nullopt;
    // A missing entry, a load still pending and a load that gave no usable policy all come out the
    // same, so the answer can change to Readable once the policy arrives.
    if (!answer || !*answer) return PixelAccess::NotGranted;
    const PolicyFile& master = **answer;
    if (master.site_control == MetaPolicy::None) return PixelAccess::NotGranted;
    // Only the master policy decides about pixels; files the movie named are not consulted.
    return grants_data(master, foreign->from.host, foreign->from.scheme == "https", foreign->to.scheme == "https")
               ? PixelAccess::Readable
               : PixelAccess::NotGranted;
}

std::shared_ptr<PolicyEntry> pixel_policy_entry(Player& player, const std::string& url) {
    // The address is compared as given, so it must be in the normalised form that
    // check_pixel_policy marked.
    if (!player.policy_files().checked(url)) return nullptr;
    const auto target = pennon_url::Url::parse(url);
    const auto to = target ? origin_of(*target) : std::nullopt;
    if (!to) return nullptr;
    return player.policy_files().find(origin_text(*to) + "/crossdomain.xml");
}

pennon::Future<FetchResult> fetch_data(const std::shared_ptr<SharedPlayer>& shared, Request request, FetchKind kind,
                                       const Requester& who) {
    Player& player = *shared->player;
    // A movie that isn't remote needs no policy, but its load still meets the compatibility rules
    // in Player::fetch.
    if (!who.remote) return player.fetch(std::move(request), kind);
    const auto& movie = player.policy_files().movie_url(who.movie_url);
    const auto target = player.navigator().resolve_url(request.url);
    if (!movie || !target) return player.fetch(std::move(request), kind);
    DataCheck check;
    check.movie_url = who.movie_url;
    check.target_url = target->href();
    const auto from = origin_of(*movie);
    const auto to = origin_of(*target);
    // A remote movie reads nothing local, nor from any scheme but the web's.
    if (!from || !to || !is_http(to->scheme)) {
        PENNON_WARN(kTarget, "{} may not read {}: it is not on the web", check.movie_url, check.target_url);
        return refused_now(refused(check));
    }
    check.movie_host = from->host;
    check.movie_secure = from->scheme == "https";
    check.policy_secure = to->scheme == "https";
    check.from = *from;
    check.to = *to;
    // The movie's own origin needs no policy; only a redirect's end is checked.
    if (*from == *to) return fetch_checking_end(shared, std::move(request), kind, std::move(check));
    const std::string master_url = origin_text(*to) + "/crossdomain.xml";
    // The master is requested right away, as the check can't be settled without it. The named
    // files are only listed here, and checked_fetch loads them if the master leaves the choice to
    // them.
    check.master = http_entry(shared, master_url);
    for (const std::string& named : player.policy_files().named()) {
        const auto url = pennon_url::Url::parse(named);
        // A named file counts only if it lies on the target's own origin and in the target's
        // directory or one above it.
        if (!url || origin_of(*url) != to || !in_scope(*url, *target)) continue;
        const std::string key = origin_text(*to) + url->path();
        // The master has an entry of its own, and asking it again would only repeat its answer.
        if (key == master_url) continue;
        check.named.push_back(key);
    }
    return checked_fetch(shared, std::move(request), kind, std::move(check));
}

pennon::Future<bool> socket_permitted(const std::shared_ptr<SharedPlayer>& shared, const Requester& who,
                                      std::string host, std::uint16_t port, std::chrono::milliseconds timeout) {
    if (!who.remote) return answer(true);
    const auto movie = pennon_url::Url::parse(who.movie_url);
    if (!movie || !movie->host()) return answer(false);
    // The lower-case host is used both to match the named addresses and to build the entry's key,
    // so host names differing only in case share a policy.
    pennon::make_ascii_lowercase(host);
    std::vector<std::uint16_t> named_ports;
    for (const std::string& named : shared->player->policy_files().named()) {
        const auto url = pennon_url::Url::parse(named);
        // Only an address with an explicit port can be asked, as the port says where to connect.
        if (url && url->scheme() == "xmlsocket" && url->host() && pennon::ascii_lowercase(*url->host()) == host &&
            url->port())
            named_ports.push_back(*url->port());
    }
    return checked_socket(shared, *movie->host(), std::move(host), port, timeout, std::move(named_ports));
}

void allow_domain(UpdateContext& ctx, const std::string& movie_url, std::string_view domain, bool insecure) {
    ctx.player_handle()->player->policy_files().grants().allow(movie_url, domain, insecure);
}

bool content_granted(UpdateContext& ctx, std::string_view content_url, std::string_view accessor_url) {
    if (!requester_of(ctx).remote || content_url == accessor_url) return true;
    const auto content = pennon_url::Url::parse(content_url);
    const auto accessor = pennon_url::Url::parse(accessor_url);
    if (content && accessor) {
        const auto a = origin_of(*content);
        // The test of a matters: two empty optionals compare equal, so without it two addresses
        // that have no origin would count as one.
        if (a && a == origin_of(*accessor)) return true;
    }
    // The content's movie is the one that grants, so it goes first; swapping the two would ask
    // whether the accessor had let the content in.
    return granted_by(ctx, content_url, accessor_url);
}

bool foreign_to_remote_root(const UpdateContext& ctx, std::string_view url) {
    const Requester who = requester_of(ctx);
    if (!who.remote) return false;
    const auto movie = pennon_url::Url::parse(who.movie_url);
    const auto other = pennon_url::Url::parse(url);
    // An address that can't be parsed counts as foreign, because a shared origin can't be shown.
    if (!movie || !other) return true;
    const auto from = origin_of(*movie);
    // A movie without an origin is foreign to everything, even to another address without one.
    return !from || from != origin_of(*other);
}

bool granted_by(UpdateContext& ctx, std::string_view owner_url, std::string_view accessor_url) {
    return ctx.player_handle()->player->policy_files().grants().allows(owner_url, accessor_url);
}

std::string sandbox_violation_text(std::string_view movie_url, std::string_view what) {
    return fmt::format("Error #2048: Security sandbox violation: {} cannot load data from {}.", movie_url, what);
}

}  // namespace pennon_core
