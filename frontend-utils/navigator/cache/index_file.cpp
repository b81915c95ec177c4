// The index file on disk: read at the writer's start, written whole under a
// temporary name and moved into place, merged with other processes' writes.
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <system_error>

#include "frontend-utils/navigator/cache/headers.hpp"
#include "frontend-utils/navigator/cache/state.hpp"

namespace pennon_navigator::cache {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream all;
    all << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(all).str();
}

// Checks only sequence lengths and continuation bytes. The lead byte's top bits give the length:
// 0xC3 >> 5 is 6, so two bytes are expected, while a stray 0x80 matches no pattern, gets 0 and
// fails the whole text.
bool valid_utf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
        i += n;
    }
    return true;
}

// A time that can't be read counts as recent, so load() leaves that file alone.
bool older_than_an_hour(const fs::path& path) {
    std::error_code ec;
    const auto when = fs::last_write_time(path, ec);
    if (ec) return false;
    return fs::file_time_type::clock::now() - when > std::chrono::seconds(3600);
}

}  // namespace

// Makes index and folder agree: an entry without its body file is dropped, and a file without an
// entry is removed once it is old enough. A folder that can't be listed therefore yields no
// entries.
State State::load(const fs::path& folder) {
    State s = State::fresh(today(unix_now()));
    if (auto text = read_text(folder / "index"); text && valid_utf8(*text)) s.decode(*text);
    std::set<std::uint64_t> found;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name == "cleared" || name == "index") continue;
        if (name.size() == 16)
            if (auto key = parse_number(name, 16); key && s.entries.contains(*key) && name[0] != '+') {
                found.insert(*key);
                continue;
            }
        // A younger stray may be a body or an index that another process is still writing under a
        // temporary name.
        if (older_than_an_hour(it->path())) {
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
    for (auto it = s.entries.begin(); it != s.entries.end();)
        it = found.contains(it->first) ? std::next(it) : s.entries.erase(it);
    // decode() adds entries without counting their sizes, so the total is summed here, after the
    // entries without a file are gone.
    s.total = 0;
    for (const auto& [key, e] : s.entries) s.total += e.size;
    return s;
}

void persist(const fs::path& folder, std::mutex& lock, State& state) {
    std::string text;
    {
        // Held for the merge and the encoding but released before the new index is written, so
        // try_state() isn't refused during that write.
        std::lock_guard hold(lock);
        if (!state.dirty) return;
        State other = State::fresh(today(unix_now()));
        if (auto old = read_text(folder / "index")) other.decode(*old);
        for (auto& [key, e] : other.entries) {
            // Our own entry wins. One found only in the old index is adopted if its body file
            // still exists, which keeps evicted entries from coming back.
            if (state.entries.contains(key)) continue;
            std::error_code ec;
            (void)fs::status(folder / key_name(key), ec);
            if (ec || !fs::exists(folder / key_name(key), ec)) continue;
            state.total += e.size;
            state.entries.emplace(key, std::move(e));
        }
        for (const auto& [key, d] : other.seen)
            if (!state.entries.contains(key) && !state.seen.contains(key)) state.seen.emplace(key, d);
        // Either count may already include the other from an earlier merge, so the larger is
        // taken, not the sum: 300 here and 500 there give 500.
        if (other.day == state.day) state.written_today = std::max(state.written_today, other.written_today);
        text = state.encode();
        state.dirty = false;
        state.changes = 0;
        state.written = pennon_platform::now();
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return;
    // The process id keeps two processes from writing the same temporary file, and the rename lets
    // readers see either the old index or the new one, not half of one.
    const fs::path temp = folder / ("index.tmp-" + std::to_string(::getpid()));
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out) {
            out.close();
            fs::remove(temp, ec);
            return;
        }
    }
    fs::rename(temp, folder / "index", ec);
    if (ec) fs::remove(temp, ec);
}

}  // namespace pennon_navigator::cache
