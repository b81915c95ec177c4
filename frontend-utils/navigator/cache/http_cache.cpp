// The cache's front: which answers are kept, a 304's confirmation, the speed
// estimates and the patience they give the disk, and kept bodies read back.
#include "frontend-utils/navigator/cache/http_cache.hpp"

#include <cmath>
#include <fstream>

#include "base/log.hpp"
#include "base/text.hpp"
#include "frontend-utils/navigator/cache/body_file.hpp"
#include "frontend-utils/navigator/fetch/error_message.hpp"
#include "url/url.hpp"

namespace pennon_navigator::cache {
namespace {

constexpr std::string_view front_log = "pennon_frontend_utils::backends::navigator";
// Bytes below which a transfer says more about latency than about rate, so it gives no rate
// sample.
constexpr std::uint64_t small_body = 65536;

double seconds(pennon_platform::Duration d) { return std::chrono::duration<double>(d).count(); }

bool is_swf_entry(const Entry& e) {
    return url_path(e.final_url).ends_with(".swf") || url_path(e.url).ends_with(".swf") ||
           (e.content_type && e.content_type->find("shockwave-flash") != std::string::npos);
}

// The first letter tells the compression: F for none, C for zlib, Z for LZMA.
bool has_swf_signature(const pennon_core::Body& b) {
    if (b.size() < 8) return false;
    return (b[0] == 'F' || b[0] == 'C' || b[0] == 'Z') && b[1] == 'W' && b[2] == 'S';
}

// The transfer time of a rate sample: the larger of (t - latency) and t / 2.
double transfer_time(double t, double latency) {
    // With t = 0.10 and latency = 0.08 the difference is 0.02, so half of t, 0.05, is used. The
    // floor below also catches NaN, since that comparison is then false.
    double x = t - latency;
    if (!std::isnan(x) && !std::isnan(t / 2)) x = std::max(x, t / 2);
    return x >= 1e-9 ? x : 1e-9;
}

}  // namespace

bool is_secure(const pennon_url::Url& url) {
    if (url.scheme() == "https") return true;
    if (url.scheme() != "http" || !url.host()) return false;
    const std::string host = pennon::ascii_lowercase(*url.host());
    if (host == "localhost" || host == "[::1]" || host == "::1") return true;
    // The digits-and-dots test keeps out names that merely begin like a loopback address, such as
    // "127.example.com".
    return host.starts_with("127.") && host.find_first_not_of("0123456789.") == std::string::npos;
}

// Releases the caller's lock before queueing the deletion, so the caller must not touch the state
// after this returns.
void HttpCache::remove(Locked& locked, std::uint64_t key) const {
    const bool removed = locked->remove(key).has_value();
    locked.release();
    if (removed) send(Delete{{key}});
}

// Gives a writer when the body should be kept, and none otherwise, also when the state is busy.
// Header rules come first, then the budgets, the speed estimates and the sighting rule.
std::optional<CacheWriter> HttpCache::store(const std::string& url, const std::string& final_url,
                                            const std::string& version, const Headers& headers) const {
    Locked s = try_state();
    if (!s) return std::nullopt;
    const std::uint64_t now = unix_now();
    const std::uint64_t key = cache_key(url);
    const Storage storage = Storage::of(headers, now);
    // Handled before the off switch is looked at, so a no-store answer still removes an older copy
    // when the cache is off.
    if (storage.kind == Storage::Kind::Never) {
        remove(s, key);
        return std::nullopt;
    }
    if (storage.kind == Storage::Kind::Skip || s->off) return std::nullopt;
    auto final_parsed = pennon_url::Url::parse(final_url);
    if (!final_parsed || !is_secure(*final_parsed)) return std::nullopt;

    std::optional<std::uint64_t> length;
    if (auto cl = first_value(headers, "Content-Length"))
        if (!cl->empty() && cl->find_first_of(" \t") == std::string::npos) length = parse_number(*cl);
    bool chunked = false;
    if (auto te = header_string(headers, "Transfer-Encoding")) {
        chunked = pennon::ascii_lowercase(*te).find("chunked") != std::string::npos;
    }
    const bool http1 = version == "HTTP/0.9" || version == "HTTP/1.0" || version == "HTTP/1.1";
    // Such an HTTP/1 body ends when the connection closes, so a cut-off download would look like a
    // whole one.
    if (http1 && !length && !chunked) {
        PENNON_DEBUG(front_log, "Not keeping {}: no Content-Length and not chunked", fetch::logged(url));
        return std::nullopt;
    }
    auto etag = header_string(headers, "ETag");
    auto last_modified = header_string(headers, "Last-Modified");
    std::uint64_t lifetime = storage.lifetime;
    // A redirected answer gets no lifetime and has to be confirmed each time; without a validator
    // there is nothing to confirm it with.
    if (final_url != url) {
        lifetime = 0;
        if (!etag && !last_modified) return std::nullopt;
    }
    // The same body is already kept: renewing its times spares a rewrite. The URL is compared as
    // well because two URLs can share a key.
    if (auto it = s->entries.find(key); it != s->entries.end() && it->second.url == url && length &&
                                        *length == it->second.size && (etag || last_modified) &&
                                        etag == it->second.etag && last_modified == it->second.last_modified) {
        it->second.stored = now;
        it->second.lifetime = lifetime;
        it->second.used = now;
        s->dirty = true;
        return std::nullopt;
    }
    // An unknown length counts as 0 and passes the size checks below, so the writer is handed the
    // quarter-budget figure too. With a budget of 512 MiB that is 128 MiB.
    const std::uint64_t size = length.value_or(0);
    Core& c = core();
    if (size > c.budget / 4) return std::nullopt;
    const std::uint64_t day = today(now);
    // The daily count starts over at the first store that gets this far on a new day.
    if (s->day != day) {
        s->day = day;
        s->written_today = 0;
    }
    if (s->written_today + size > c.daily_limit) return std::nullopt;
    if (c.queued.load() + size > queue_limit) return std::nullopt;
    if (s->disk.samples >= 3 && size < swf_first_sight && s->disk.slow()) return std::nullopt;
    // Worth keeping only if the network is predicted to be slower than the disk. Written as a
    // negated ">" so that a NaN estimate refuses as well.
    if (length && !(s->network.predict(double(size)) > s->disk.predict(double(size)))) return std::nullopt;

    const auto content_type = header_string(headers, "Content-Type");
    const bool swf = url_path(final_url).ends_with(".swf") ||
                     (content_type && content_type->find("shockwave-flash") != std::string::npos);
    // Everything else is kept at second sight: the first request only remembers the key, the next
    // one erases that memory and goes on. A key with an entry already passes at once.
    if (swf && (size >= swf_first_sight || is_versioned(url))) {
        // Large or versioned movies are kept at first sight.
    } else if (s->seen.erase(key) > 0 || s->entries.contains(key)) {
        s->dirty = true;
    } else {
        s->remember(key, day);
        return std::nullopt;
    }
    // Asked last, so no room is made for an answer that another rule would turn down.
    if (!s->make_room(key, size, c.budget, now)) return std::nullopt;
    s.release();

    const std::uint64_t writer_id = c.next_writer_id.fetch_add(1);
    Entry e;
    e.url = url;
    e.final_url = final_url;
    e.etag = etag;
    e.last_modified = last_modified;
    e.content_type = content_type;
    e.stored = now;
    e.lifetime = lifetime;
    e.used = now;
    // Queued before the writer exists, so the entry's details go ahead of any bytes the caller
    // passes on.
    send(Begin{std::move(e), writer_id, key});
    return CacheWriter(*this, std::string(fetch::logged(url)), writer_id, length, c.budget / 4);
}

void HttpCache::refresh(const std::string& url, const Headers& headers) const {
    Locked s = try_state();
    if (!s) return;
    const std::uint64_t now = unix_now();
    const std::uint64_t key = cache_key(url);
    const Storage storage = Storage::of(headers, now);
    if (storage.kind == Storage::Kind::Never) {
        remove(s, key);
        return;
    }
    auto it = s->entries.find(key);
    if (it == s->entries.end()) return;
    Entry& e = it->second;
    // Freshness counts from the confirmation, whatever lifetime applies.
    e.stored = now;
    const bool keep = storage.kind == Storage::Kind::Keep;
    const bool says = first_value(headers, "Cache-Control") || first_value(headers, "Expires");
    // A confirmation that is silent on caching leaves the old lifetime alone. One with just an
    // ETag yields Keep with 0, which would otherwise wipe out a lifetime of 3600.
    if (keep && (says || first_value(headers, "Pragma"))) e.lifetime = storage.lifetime;
    if (auto etag = header_string(headers, "ETag")) e.etag = etag;
    if (auto lm = header_string(headers, "Last-Modified")) e.last_modified = lm;
    s->dirty = true;
}

pennon_platform::Duration HttpCache::disk_patience(std::uint64_t size, pennon_platform::Duration elapsed) const {
    // Without the figures (the state is busy for a moment) the wait is the
    // longest one rather than none, so a read in progress doesn't start a
    // download beside it.
    double patience = 2.0;
    if (Locked s = try_state()) {
        const double n = static_cast<double>(size);
        // Twice the predicted disk time plus 5 ms. For 1,000,000 bytes at 100,000,000 a second and
        // 1 ms latency that is 2 * 0.011 + 0.005 = 0.027 s; the smallest of this, the network's
        // time and 2 s is used.
        const double disk = 2 * (n / s->disk.rate + s->disk.latency) + 0.005;
        const double network = n / s->network.rate + s->network.latency;
        for (double guess : {disk, network})
            if (!std::isnan(guess) && guess < patience) patience = guess;
    }
    const auto total = std::chrono::duration_cast<pennon_platform::Duration>(std::chrono::duration<double>(patience));
    return elapsed >= total ? pennon_platform::Duration{} : total - elapsed;
}

void HttpCache::note_race(bool disk_won) const {
    Locked s = try_state();
    if (!s) return;
    (disk_won ? s->disk_wins : s->disk_losses)++;
    // Three losses against no win switch the cache off, three against three don't, and a fourth
    // then does. From there store and use_entry refuse.
    if (s->disk_losses >= 3 && s->disk_losses > s->disk_wins && !s->off) {
        PENNON_INFO(front_log,
                    "The disk lost {} of {} races with the network: the download cache is off for this session",
                    s->disk_losses, s->disk_wins + s->disk_losses);
        s->off = true;
    }
}

void HttpCache::note_download(pennon_platform::Duration headers, std::uint64_t size,
                              pennon_platform::Duration body) const {
    Locked s = try_state();
    if (!s) return;
    s->network.latency_sample(seconds(headers));
    if (size < small_body) return;
    // transfer_time takes the latency off again, leaving the body's time unless latency is the
    // larger part: 0.3 s latency and 0.1 s body give 0.4 / 2 = 0.2 s.
    const double t = s->network.latency + seconds(body);
    s->network.rate_sample(transfer_time(t, s->network.latency) / static_cast<double>(size));
}

bool HttpCache::use_entry(State& s, const Entry& e) {
    if (s.off) return false;
    if (!s.disk.slow()) return true;
    const double n = static_cast<double>(e.size);
    if (s.network.predict(n) > s.disk.predict(n)) return true;
    // On a slow disk seven entries in a row are passed over and the eighth is used, so that
    // reading it can bring the disk estimate up to date.
    if (++s.skips < 8) return false;
    s.skips = 0;
    return true;
}

bool HttpCache::is_fresh(const Entry& e, std::uint64_t now) {
    if (e.final_url != e.url) return false;
    auto parsed = pennon_url::Url::parse(e.url);
    if (!parsed || !is_secure(*parsed)) return false;
    // Capped instead of wrapping, so a huge max-age doesn't turn into a time long past. A lifetime
    // of 0 is never fresh.
    const std::uint64_t until = e.stored > UINT64_MAX - e.lifetime ? UINT64_MAX : e.stored + e.lifetime;
    return now < until;
}

std::optional<pennon_core::Body> HttpCache::read(const Entry& entry) const {
    const auto start = pennon_platform::now();
    const std::uint64_t key = cache_key(entry.url);
    // Read and timed before the lock is taken, so a slow disk doesn't hold up other users of the
    // state.
    std::optional<pennon_core::Body> bytes = read_body_file(folder() / key_name(key));
    const double t = std::max(0.0, seconds(pennon_platform::now() - start));
    Core& c = core();
    std::unique_lock lock(c.lock);
    State& s = c.state;
    bool good = bytes.has_value();
    if (good && is_swf_entry(entry) && !has_swf_signature(*bytes)) {
        PENNON_WARN(front_log, "The kept {} has {} bytes without a SWF header", fetch::logged(entry.url),
                    bytes->size());
        good = false;
    }
    if (good && bytes->size() != entry.size) good = false;
    if (!good) {
        auto it = s.entries.find(key);
        // The table may have changed during the read. An entry whose size or validators differ is
        // a newer one and stays.
        if (it != s.entries.end() && it->second.size == entry.size && it->second.etag == entry.etag &&
            it->second.last_modified == entry.last_modified) {
            PENNON_WARN(front_log, "Dropping the kept {}: missing or not {} bytes", fetch::logged(entry.url),
                        entry.size);
            const bool removed = s.remove(key).has_value();
            // Unlocked before the deletion is queued, as in remove.
            lock.unlock();
            if (removed) send(Delete{{key}});
        }
        return std::nullopt;
    }
    const auto n = bytes->size();
    // Failed reads never get here, so they don't distort the disk estimates.
    if (n < small_body) s.disk.latency_sample(t);
    else s.disk.rate_sample(transfer_time(t, s.disk.latency) / static_cast<double>(n));
    const std::uint64_t now = unix_now();
    PENNON_DEBUG(front_log, "Serving the kept {}: {} bytes, kept {} s ago", fetch::logged(entry.url), entry.size,
                 now > entry.stored ? now - entry.stored : 0);
    // The entry may be gone by now; the bytes already read are served all the same.
    if (auto it = s.entries.find(key); it != s.entries.end()) {
        it->second.used = now;
        s.dirty = true;
    }
    return bytes;
}

}  // namespace pennon_navigator::cache
