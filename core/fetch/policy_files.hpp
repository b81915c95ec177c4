#pragma once
// The guard of a movie in the remote sandbox: it reads data from another
// origin only where that origin's policy files let the movie's domain in,
// and opens sockets only to ports the host's socket policy grants. Each
// policy file is asked for once per player and kept. Local movies pass as
// they always did.
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/future.hpp"
#include "core/backend/navigator.hpp"
#include "core/net/policy_file.hpp"

namespace pennon_core {

struct UpdateContext;
struct SharedPlayer;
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

private:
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

// "Error #2048: Security sandbox violation: MOVIE cannot load data from WHAT."
std::string sandbox_violation_text(std::string_view movie_url, std::string_view what);

}  // namespace pennon_core
