/*
 * Turns a session's log back into tables a replay can look answers up in. parse loads and checks
 * the text, then from_text reads it line by line, gathering fetches in a list and socket steps
 * under their socket's id. After the last line the fetches are sorted by start time and filed
 * under both keys, and the sockets are grouped by address in the order of their ordinals. Bodies
 * stay on disk until blob is asked for one by name.
 */
#include "frontend-utils/navigator/session/recording.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "base/log.hpp"
#include "base/text.hpp"
#include "frontend-utils/navigator/session/event.hpp"
#include "frontend-utils/navigator/session/keys.hpp"

namespace pennon_navigator::session {
namespace {

constexpr const char* session_target = "pennon_frontend_utils::backends::navigator::session";

class BlobCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "blob"; }
    std::string message(int) const override { return "bad blob name"; }
    // Lets a caller test the code against std::errc::illegal_byte_sequence without knowing this
    // category.
    std::error_condition default_error_condition(int) const noexcept override {
        return std::errc::illegal_byte_sequence;
    }
};

bool recording_is_utf8(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length: 0xC3 >> 5 is 6, so two bytes; 0xE2 >> 4 is 14, so three.
        // A continuation byte such as 0x80 cannot lead and gives 0.
        std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

// A fetch with what is needed to sort it and build its keys, neither of which FetchRec holds.
struct KeptFetch {
    std::uint64_t t_ms;
    std::string method, url;
    FetchRec rec;
};

// A socket while its steps are gathered; t_ms is its opening time, from which the steps' offsets
// count.
struct OpenSocket {
    std::uint64_t t_ms;
    std::string address;
    std::uint32_t ordinal;
    std::vector<SocketStep> steps;
};

}  // namespace

const char* const readme_text =
    "This is a recorded play session (Pennon PENNON_RECORD).\n"
    "\n"
    "IT CONTAINS ACCOUNT DATA. The server's responses are stored whole (character data, login\n"
    "answers, session ids the server sent), and URLs are stored with their query strings. What the\n"
    "client sent (HTTP request bodies, socket messages, headers and cookies) is NOT stored, only when\n"
    "and how many bytes. Even so, keep this folder local: never upload it, attach it to a ticket or\n"
    "commit it.\n"
    "\n"
    "events.jsonl   one event per line (fetches, socket connections, server messages)\n"
    "blobs/         response bodies and server messages, named by their SHA-256\n"
    "\n"
    "Replay: PENNON_REPLAY=<this folder> (desktop), or framegauge --replay <this folder>.\n";

const std::error_category& blob_category() {
    // One instance for the process: error categories are compared by address.
    static BlobCategory c;
    return c;
}

std::expected<Recording, std::error_code> Recording::parse(const std::filesystem::path& folder) {
    std::ifstream in(folder / "events.jsonl", std::ios::binary);
    if (!in) return std::unexpected(std::error_code(errno ? errno : ENOENT, std::generic_category()));
    std::ostringstream all;
    all << in.rdbuf();
    // An empty log sets the fail bit of `all`, not of `in`, so it goes on as an empty recording;
    // only a real read error ends here.
    if (in.bad()) return std::unexpected(std::make_error_code(std::errc::io_error));
    const std::string text = all.str();
    if (!recording_is_utf8(text)) return std::unexpected(std::make_error_code(std::errc::illegal_byte_sequence));
    return from_text(folder, text);
}

Recording Recording::from_text(std::filesystem::path folder, const std::string& text) {
    Recording r;
    r.folder = std::move(folder);
    std::vector<KeptFetch> fetches;
    std::map<std::uint32_t, OpenSocket> open;
    auto offset = [](std::uint64_t at, std::uint64_t from) {
        // A socket opened at 1000 with an event at 1250 gives 250 ms; an event stamped 900 gives
        // 0, where the unsigned difference would wrap.
        return std::chrono::milliseconds(at > from ? static_cast<std::int64_t>(at - from) : 0);
    };
    std::size_t number = 0;
    // The bound includes text.size(), so the piece after a final line feed is visited too; it is
    // empty and skipped. `last` ends the loop.
    for (std::size_t start = 0; start <= text.size();) {
        auto end = text.find('\n', start);
        const bool last = end == std::string::npos;
        if (last) end = text.size();
        // Blank lines count as well, so the warning's number is the line's place in the file, from
        // 1.
        ++number;
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        line = std::string(pennon::trim_ascii_space(line));
        if (!line.empty()) {
            auto event = read_event(line);
            if (!event) {
                PENNON_WARN(session_target, "events.jsonl line {}: {}", number, event.error());
            } else if (auto* f = std::get_if<Fetch>(&*event)) {
                // took_ms is capped at INT64_MAX before the cast, as a larger value would come out
                // negative.
                fetches.push_back(KeptFetch{f->t_ms, f->method, f->url,
                                            FetchRec{f->final_url, f->encoding, f->error, f->blob,
                                                     std::chrono::milliseconds(static_cast<std::int64_t>(
                                                         std::min<std::uint64_t>(f->took_ms, INT64_MAX))),
                                                     f->status, f->redirected}});
            } else if (auto* s = std::get_if<Socket>(&*event)) {
                // A later Socket line with an id already seen replaces the earlier entry together
                // with its steps.
                open[s->id] = OpenSocket{s->t_ms, fmt::format("{}:{}", s->host, s->port), s->ordinal, {}};
            } else if (auto* st = std::get_if<SocketState>(&*event)) {
                // Steps need their Socket line earlier in the log; for an id not opened yet they
                // are dropped. The same holds for data and closes.
                if (auto it = open.find(st->id); it != open.end()) {
                    // Any other state text counts as "failed", so a replay meets just these three
                    // names.
                    const std::string name = st->state == "connected"   ? "connected"
                                             : st->state == "timed_out" ? "timed_out"
                                                                        : "failed";
                    it->second.steps.push_back(SocketStep{offset(st->t_ms, it->second.t_ms), SocketStep::State{name}});
                }
            } else if (auto* d = std::get_if<SocketData>(&*event)) {
                if (auto it = open.find(d->id); it != open.end())
                    it->second.steps.push_back(SocketStep{offset(d->t_ms, it->second.t_ms), SocketStep::Data{d->blob}});
            } else if (auto* c = std::get_if<SocketClose>(&*event)) {
                // The remaining kind, SocketSent, matches no branch and adds no step.
                if (auto it = open.find(c->id); it != open.end())
                    it->second.steps.push_back(SocketStep{offset(c->t_ms, it->second.t_ms), SocketStep::Close{}});
            }
        }
        if (last) break;
    }
    // A fetch is logged when it ends but stamped when it began: one running from 10 to 500 is
    // written after one from 20 to 50, and the sort puts it first again. Equal times keep the
    // log's order.
    std::stable_sort(fetches.begin(), fetches.end(),
                     [](const KeptFetch& a, const KeptFetch& b) { return a.t_ms < b.t_ms; });
    for (auto& f : fetches) {
        // Repeated requests with one key line up in a list, oldest first, rather than replacing
        // each other.
        r.strict[strict_key(f.method, f.url)].push_back(f.rec);
        r.loose[loose_key(f.method, f.url)].push_back(f.rec);
    }
    std::map<std::string, std::vector<std::pair<std::uint32_t, std::vector<SocketStep>>>> by_address;
    // Takes the steps out of `open`, which is not read after this.
    for (auto& [id, s] : open) by_address[s.address].emplace_back(s.ordinal, std::move(s.steps));
    for (auto& [address, list] : by_address) {
        // From here a socket's place in the list stands for its ordinal; gaps close up, so
        // ordinals 0 and 2 land at 0 and 1.
        std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        auto& out = r.sockets[address];
        for (auto& [ordinal, steps] : list) out.push_back(SocketRec{std::move(steps)});
    }
    return r;
}

std::size_t Recording::fetch_count() const {
    std::size_t n = 0;
    // Each fetch is filed once under a strict key and once under a loose one, so one map alone
    // gives the count.
    for (const auto& [k, list] : strict) n += list.size();
    return n;
}

std::size_t Recording::socket_count() const {
    std::size_t n = 0;
    for (const auto& [k, list] : sockets) n += list.size();
    return n;
}

std::expected<std::string, std::error_code> Recording::blob(const std::string& name) const {
    // With hexadecimal digits alone the name can hold no slash or dot, so the joined path names an
    // entry directly in "blobs".
    if (name.empty() || name.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return std::unexpected(std::error_code(1, blob_category()));
    std::ifstream in(folder / "blobs" / name, std::ios::binary);
    if (!in) return std::unexpected(std::error_code(errno ? errno : ENOENT, std::generic_category()));
    std::ostringstream all;
    all << in.rdbuf();
    if (in.bad()) return std::unexpected(std::make_error_code(std::errc::io_error));
    return all.str();
}

}  // namespace pennon_navigator::session
