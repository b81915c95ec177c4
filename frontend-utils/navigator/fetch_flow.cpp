/*
 * Answers a request from the disk cache or the network, whichever is usable first. network_fetch
 * looks the address up: a miss goes straight to plain, while a hit starts a blocking disk read
 * whose single message arrives through DiskSide. A fresh entry gives the disk a head start; any
 * other is first checked with the server, and only a 304 lets its kept body be used. If the disk's
 * patience runs out, race sets a full download against the same read, still under way. One
 * DiskSide serves the wait and then the race, so it must outlive both.
 */
#include "frontend-utils/navigator/fetch_flow.hpp"

#include "base/log.hpp"
#include "base/oneshot.hpp"
#include "base/try.hpp"
#include "frontend-utils/navigator/downloaded.hpp"
#include "frontend-utils/navigator/fetch/error_message.hpp"
#include "frontend-utils/navigator/runtime.hpp"
#include "frontend-utils/navigator/timers.hpp"

namespace pennon_navigator {
// Named, not anonymous: the coroutine frame of network_fetch, which has
// linkage, holds these.
namespace flow_waits {

using DiskMessage = std::optional<pennon_core::Body>;

// The disk read's one message: a body, or none (a closed channel too).
struct DiskSide {
    pennon::Receiver<DiskMessage> rx;
    bool ended = false;
    DiskMessage body;

    // True once the message is in, with or without a body. `ended` latches that, so the receiver
    // is not polled again after its one message and later waits see the same result.
    bool poll_once(const pennon::Waker& w) {
        if (ended) return true;
        auto p = rx.poll(w);
        if (!p.is_ready()) return false;
        auto got = p.take();
        if (got) body = std::move(*got);
        ended = true;
        return true;
    }
};

// A body from the disk, or none when the patience ran out. A message without
// a body ends the wait only when `no_body_ends` (after a 304).
struct DiskOrPatience {
    DiskSide& disk;
    Sleep patience;
    bool no_body_ends;
    enum class Outcome { Body, NoBody, Patience };
    pennon::Poll<Outcome> poll(const pennon::Waker& w) {
        if (disk.poll_once(w)) {
            if (disk.body) return Outcome::Body;
            if (no_body_ends) return Outcome::NoBody;
        }
        // Polled even when the disk has ended without a body: unless `no_body_ends`, only the
        // timer can then finish the wait.
        if (patience.poll(w).is_ready()) return Outcome::Patience;
        return pennon::pending;
    }
};

}  // namespace flow_waits
namespace {

using flow_waits::DiskMessage;
using flow_waits::DiskOrPatience;
using flow_waits::DiskSide;

using pennon_core::FetchResult;
using Bytes = pennon_core::Body;

FetchResult flow_failure(std::string url, std::string text) {
    return std::unexpected(pennon_core::ErrorResponse{
        std::move(url), pennon_core::LoadError(pennon_core::LoadError::Kind::FetchError, std::move(text))});
}

// The disk's patience grows with the entry's size and with the time the lookup took.
pennon_platform::Instant patience_end(const cache::HttpCache& cache, const cache::Entry& entry,
                                      pennon_platform::Instant lookup) {
    return pennon_platform::now() + cache.disk_patience(entry.size, pennon_platform::now() - lookup);
}

pennon::Future<FetchResult> plain(Clients clients, pennon_core::Request request, pennon_url::Url url,
                                  std::optional<cache::HttpCache> cache, fetch::BodyAdmission admits) {
    // Taken before `url` is moved into send, since downloaded still needs the text afterwards.
    const std::string url_text = url.href();
    auto sending = send(std::move(clients), std::move(request), std::move(url));
    auto sent = co_await sending;
    PENNON_CO_TRY_VOID(sent);
    co_return downloaded(std::move(*sent), url_text, std::move(cache), admits);
}

// The first decisive of the disk (polled first) and the network.
struct RaceStep {
    DiskSide& disk;
    pennon::Future<FetchResult>& network;
    std::optional<FetchResult>& answer;
    bool& network_failed;
    enum class Outcome { Disk, Network, Neither };
    pennon::Poll<Outcome> poll(const pennon::Waker& w) {
        const bool disk_done = disk.poll_once(w);
        // Tested before the network is polled, so if both are ready in one poll the disk wins.
        if (disk_done && disk.body) return Outcome::Disk;
        // A finished network future is not polled again: its result stays in `answer` while a
        // failed download waits for the disk.
        if (!answer) {
            auto p = network.poll(w);
            if (p.is_ready()) {
                answer.emplace(p.take());
                network_failed = !answer->has_value();
            }
        }
        if (answer && !network_failed) return Outcome::Network;
        // Both sides are out: the download failed and the disk has no body. A failure alone does
        // not end the race, as the disk may still deliver.
        if (answer && disk_done) return Outcome::Neither;
        return pennon::pending;
    }
};

// `disk`, `entry` and `url_text` are references held across the wait; they live in the frame of
// network_fetch, which awaits this race to its end.
pennon::Future<FetchResult> race(DiskSide& disk, pennon::Future<FetchResult> network, cache::HttpCache cache,
                                 const cache::Entry& entry, const std::string& url_text,
                                 pennon_platform::Instant lookup) {
    std::optional<FetchResult> answer;
    bool network_failed = false;
    RaceStep step{disk, network, answer, network_failed};
    const auto outcome = co_await step;
    if (outcome == RaceStep::Outcome::Disk) {
        cache.note_race(true);
        co_return kept_response(entry, std::move(*disk.body), url_text, lookup);
    }
    if (outcome == RaceStep::Outcome::Network) cache.note_race(false);
    // Holds the download's response, or its error when neither side delivered; in that second case
    // no winner is noted.
    co_return std::move(*answer);
}

}  // namespace

std::unique_ptr<fetch::Response> kept_response(const cache::Entry& entry, Bytes body, const std::string& requested,
                                               pennon_platform::Instant lookup) {
    PENNON_DEBUG(log_target, "{}: kept copy after {}", fetch::logged(requested),
                 fetch::duration_text(pennon_platform::now() - lookup));
    std::optional<std::string> encoding;
    // An empty name counts as no encoding, the same as an entry without a content type.
    if (entry.content_type)
        if (auto name = fetch::content_type_encoding(*entry.content_type); !name.empty()) encoding = std::string(name);
    // The redirect is inferred from the addresses: an entry asked for as /a and kept with final
    // address /b reports true.
    return fetch::Response::kept(entry.final_url, std::move(body), std::move(encoding), entry.final_url != requested);
}

pennon::Future<FetchResult> network_fetch(Clients clients, pennon_url::Url url, pennon_core::Request request,
                                          std::optional<cache::HttpCache> cache, fetch::BodyAdmission admits) {
    const std::string url_text = url.href();
    // Tested before the cache, so without a client even a kept entry is not served.
    if (!clients.client) co_return flow_failure(url_text, "Network unavailable");
    if (!cache) {
        auto direct = plain(std::move(clients), std::move(request), std::move(url), std::nullopt, admits);
        co_return co_await direct;
    }

    std::optional<cache::Entry> found;
    // If the state can't be had at once, the request is treated as a miss. The entry is copied
    // out, so the state is let go before anything is awaited.
    if (auto s = cache->try_state()) {
        auto it = s->entries.find(cache::cache_key(url_text));
        // The full address is compared too, so two addresses sharing a key can't get each other's
        // body.
        if (it != s->entries.end() && it->second.url == url_text && cache::HttpCache::use_entry(*s, it->second))
            found = it->second;
    }
    if (!found) {
        auto missed = plain(std::move(clients), std::move(request), std::move(url), std::move(cache), admits);
        co_return co_await missed;
    }
    const cache::Entry entry = std::move(*found);

    auto [tx, rx] = pennon::oneshot<DiskMessage>();
    auto sender = std::make_shared<pennon::Sender<DiskMessage>>(std::move(tx));
    // The task lets go of the cache before it answers: the last handle may stop the writer.
    run_blocking([reader = std::optional(*cache), entry, sender]() mutable {
        DiskMessage body = reader->read(entry);
        reader.reset();
        std::move(*sender).send(std::move(body));
    });
    // Start of the time given to patience_end: next to nothing for a fresh entry, but the whole
    // exchange with the server after a 304. If that took 80 ms, disk_patience receives 80 ms.
    const auto lookup = pennon_platform::now();
    DiskSide disk{std::move(rx), false, std::nullopt};

    if (cache::HttpCache::is_fresh(entry, cache::unix_now())) {
        DiskOrPatience wait{disk, Sleep(patience_end(*cache, entry, lookup)), false};
        const auto outcome = co_await wait;
        if (outcome == DiskOrPatience::Outcome::Body) {
            cache->note_race(true);
            co_return kept_response(entry, std::move(*disk.body), url_text, lookup);
        }
        // The download begins only after the patience is spent, so a quick disk read costs no
        // request.
        auto racing = race(disk, plain(clients, request, url, cache, admits), *cache, entry, url_text, lookup);
        co_return co_await racing;
    }

    // The disk read is already running while the server is asked, so the body may be waiting when
    // a 304 arrives.
    std::optional<Validators> validators = Validators{entry.etag, entry.last_modified};
    auto asking = send(clients, request, url, std::move(validators));
    auto sent = co_await asking;
    PENNON_CO_TRY_VOID(sent);
    // Any other status is the answer itself, and the disk's body goes unused.
    if (sent->response.status() != 304) co_return downloaded(std::move(*sent), url_text, cache, admits);
    // A 304 from another final address says nothing about the kept body, so the whole body is
    // asked for again, without validators.
    if (sent->response.url().href() != entry.final_url) {
        auto moved = plain(std::move(clients), std::move(request), std::move(url), std::move(cache), admits);
        co_return co_await moved;
    }
    // Reads the answer's headers, so it must come before that answer is moved away and dropped.
    cache->refresh(url_text, sent->response.headers());
    { Sent done_with = std::move(*sent); }
    DiskOrPatience wait{disk, Sleep(patience_end(*cache, entry, lookup)), true};
    const auto outcome = co_await wait;
    if (outcome == DiskOrPatience::Outcome::Body) {
        cache->note_race(true);
        co_return kept_response(entry, std::move(*disk.body), url_text, lookup);
    }
    // A 304 carries no body and the disk has none either; only a request without validators can
    // bring one.
    if (outcome == DiskOrPatience::Outcome::NoBody) {
        auto again = plain(std::move(clients), std::move(request), std::move(url), std::move(cache), admits);
        co_return co_await again;
    }
    auto racing = race(disk, plain(clients, request, url, cache, admits), *cache, entry, url_text, lookup);
    co_return co_await racing;
}

}  // namespace pennon_navigator
