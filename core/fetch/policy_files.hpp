#pragma once
// The guard of a movie in the remote sandbox: it reads data from another
// origin only where that origin's policy files let the movie's domain in,
// and opens sockets only to ports the host's socket policy grants. Each
// policy file is asked for once per player and kept. Local movies pass as
// they always did.
#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/future.hpp"
#include "core/backend/navigator.hpp"
#include "core/fetch/domain_grants.hpp"
#include "core/net/policy_file.hpp"

namespace pennon_core {

struct UpdateContext;
struct SharedPlayer;
class Player;
enum class FetchKind : std::uint8_t;

// The movie a load or a socket is for (the root movie): its URL, and
// whether it plays in the remote sandbox.
struct Requester {
    std::string movie_url;
    bool remote = false;
};
Requester requester_of(const UpdateContext& ctx);

// One policy file as the player has it: asked for once; its answer is the
// policy, or none when nothing usable was there.
class PolicyEntry {
public:
    pennon::Poll<std::optional<PolicyFile>> poll(const pennon::Waker& waker);
    // The answer when it came, without waiting.
    std::optional<std::optional<PolicyFile>> peek();
    void finish(std::optional<PolicyFile> policy);

private:
    std::mutex mutex_;
    bool done_ = false;
    std::optional<PolicyFile> policy_;
    std::vector<pennon::Waker> waiters_;
};

class PolicyFiles {
public:
    // What Security.loadPolicyFile and System.security.loadPolicyFile name:
    // an absolute http(s) or xmlsocket URL.
    void name(std::string url);
    const std::vector<std::string>& named() const { return named_; }
    // The entry kept under `key`, and whether it was made now (its load is
    // then the caller's to start).
    std::pair<std::shared_ptr<PolicyEntry>, bool> entry(const std::string& key);
    std::shared_ptr<PolicyEntry> find(const std::string& key) const;
    // The loads whose LoaderContext asked for the policy file.
    void mark_checked(std::string url) { checked_.insert(std::move(url)); }
    bool checked(const std::string& url) const { return checked_.contains(url); }
    // What each movie let in by Security.allowDomain.
    DomainGrants& grants() { return grants_; }
    // The movie's URL parsed, kept for the check of each of its loads.
    const std::expected<pennon_url::Url, pennon_url::ParseError>& movie_url(const std::string& url);

private:
    DomainGrants grants_;
    std::string movie_text_;
    std::expected<pennon_url::Url, pennon_url::ParseError> movie_url_ = std::unexpected(pennon_url::ParseError{});
    std::unordered_set<std::string> checked_;
    std::unordered_set<std::string> named_set_;
    std::unordered_map<std::string, std::shared_ptr<PolicyEntry>> entries_;
    std::vector<std::string> named_;
};

// Security.loadPolicyFile, System.security.loadPolicyFile: `url` (relative
// to the movie's) is asked for when a load or socket it may speak for needs it.
void name_policy_file(UpdateContext& ctx, std::string_view url);

// Under the player's lock: the fetch of a data load. A remote movie's load
// from another origin waits for that origin's policy files and fails with
// SecurityViolation when none lets the movie in; any other load is
// Player::fetch itself.
pennon::Future<FetchResult> fetch_data(const std::shared_ptr<SharedPlayer>& shared, Request request, FetchKind kind,
                                       const Requester& who);

// Under the player's lock: whether a remote movie's socket may go to
// `host`:`port`, after the host's socket policies (port 843, the ones the
// movie named, then the port itself).
pennon::Future<bool> socket_permitted(const std::shared_ptr<SharedPlayer>& shared, const Requester& who,
                                      std::string host, std::uint16_t port, std::chrono::milliseconds timeout);

// LoaderContext.checkPolicyFile: the policy file of `url`'s origin is asked
// for beside the load; it decides whether a remote movie may read the
// pixels of the image that comes.
void check_pixel_policy(UpdateContext& ctx, std::string_view url);

// Whether the movie may read the pixels of an image loaded from `url`:
// always for a local movie and the movie's own origin; from another origin
// once the load asked for the policy file (Unchecked: it did not) and its
// answer lets the movie in (NotGranted: it did not, or has not yet).
enum class PixelAccess : std::uint8_t { Readable, Unchecked, NotGranted };
PixelAccess pixel_access(UpdateContext& ctx, std::string_view url);
// The policy file a load of `url` that asked for it waits for before it
// hands its content over; none when it asked for none.
std::shared_ptr<PolicyEntry> pixel_policy_entry(Player& player, const std::string& url);
// Awaited (co_await) until the entry's answer came.
struct PolicyAnswer {
    std::shared_ptr<PolicyEntry> entry;
    pennon::Poll<std::optional<PolicyFile>> poll(const pennon::Waker& w) { return entry->poll(w); }
};

// Security.allowDomain (insecure: allowInsecureDomain) called by the movie
// at `movie_url`.
void allow_domain(UpdateContext& ctx, const std::string& movie_url, std::string_view domain, bool insecure);
// Whether a remote movie at `accessor_url` may script and draw the content of
// the movie at `content_url`: always for a local movie and within one origin,
// else only when that movie let the accessor's domain in.
bool content_granted(UpdateContext& ctx, std::string_view content_url, std::string_view accessor_url);
// Whether a remote movie keeps a movie from `url` in a security domain of its
// own: one from another origin than the root movie's.
bool foreign_to_remote_root(const UpdateContext& ctx, std::string_view url);
// Whether the movie at `owner_url` let the movie at `accessor_url` in by
// Security.allowDomain, whatever the sandbox.
bool granted_by(UpdateContext& ctx, std::string_view owner_url, std::string_view accessor_url);

// "Error #2048: Security sandbox violation: MOVIE cannot load data from WHAT."
std::string sandbox_violation_text(std::string_view movie_url, std::string_view what);

}  // namespace pennon_core
