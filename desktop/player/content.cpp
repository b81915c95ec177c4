#include "desktop/player/content.hpp"

#include <filesystem>

#include "base/log.hpp"
#include "base/quoted.hpp"
#include "desktop/global_preferences.hpp"
#include "desktop/toml_edit.hpp"

namespace pennon_player {
namespace {

constexpr const char* kContentLog = "pennon_desktop::player";

template <typename T>
void fill(std::optional<T>& mine, const std::optional<T>& theirs) {
    if (!mine && theirs) mine = theirs;
}

bool same_folder(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    if (a.has_value() != b.has_value()) return false;
    if (!a) return true;
    return std::filesystem::path(*a) == std::filesystem::path(*b);
}

}  // namespace

PlayingContent detect_content(ContentDescriptor descriptor) {
    const auto& url = descriptor.url;
    auto movie = [&] { return PlayingContent(pennon_frontend::PlayingMovie{descriptor.url, descriptor.dir}); };
    if (url.scheme() != "file" || url.has_opaque_path()) return movie();
    const std::filesystem::path path(pennon_url::percent_decode(url.path()));
    auto opened = pennon_frontend::Bundle::from_path(path);
    if (opened) {
        if (opened->warnings.empty())
            PENNON_INFO(kContentLog, "Opening bundle at {}", pennon::debug_quoted(path.string()));
        else {
            PENNON_WARN(kContentLog, "Opening bundle at {} with warnings", pennon::debug_quoted(path.string()));
            for (const auto& w : opened->warnings) PENNON_WARN(kContentLog, "{}", w.display());
        }
        return PlayingContent(pennon_frontend::PlayingBundle{descriptor.url, descriptor.dir, std::move(*opened)});
    }
    using Kind = pennon_frontend::BundleError::Kind;
    const auto& e = opened.error();
    const bool not_a_bundle =
        e.kind == Kind::DoesNotExist || (e.kind == Kind::Source && e.inner == pennon_frontend::unknown_bundle_source);
    if (!not_a_bundle)
        PENNON_ERROR(kContentLog, "Couldn't open bundle at {}: {}", pennon::debug_quoted(path.string()), e.display());
    return movie();
}

LaunchOptions effective_options(const LaunchOptions& launch, const PlayingContent& content) {
    if (!content.bundle()) return launch;
    LaunchOptions o = launch;
    auto& p = o.player;
    const auto& b = content.bundle()->information.player;
    fill(p.script_timeout, b.script_timeout);
    fill(p.base_url, b.base_url);
    fill(p.quality, b.quality);
    fill(p.align, b.align);
    fill(p.force_align, b.force_align);
    fill(p.scale_mode, b.scale_mode);
    fill(p.force_scale_mode, b.force_scale_mode);
    fill(p.upgrade_http_to_https, b.upgrade_http_to_https);
    fill(p.load_behavior, b.load_behavior);
    fill(p.letterbox, b.letterbox);
    fill(p.spoof_url, b.spoof_url);
    fill(p.version, b.version);
    fill(p.runtime, b.runtime);
    fill(p.frame_rate, b.frame_rate);
    fill(p.mock_external_interface, b.mock_external_interface);
    fill(p.referer, b.referer);
    fill(p.cookie, b.cookie);
    std::vector<std::pair<std::string, std::string>> parameters = b.parameters;
    parameters.insert(parameters.end(), launch.player.parameters.begin(), launch.player.parameters.end());
    p.parameters = std::move(parameters);
    return o;
}

bool push_recent(std::vector<pennon_desktop::Bookmark>& list, pennon_desktop::Bookmark entry, std::uint64_t limit) {
    if (limit == 0) return false;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->url.href() == entry.url.href() && same_folder(it->dir, entry.dir)) {
            list.erase(it);
            list.push_back(std::move(entry));
            return true;
        }
    }
    while (!list.empty() && list.size() >= limit) list.erase(list.begin());
    list.push_back(std::move(entry));
    return true;
}

std::string recents_text(const std::vector<pennon_desktop::Bookmark>& list) {
    using pennon_desktop::toml_edit::format_value;
    std::string out;
    for (const auto& r : list) {
        if (!out.empty()) out += '\n';
        out += "[[recent]]\n";
        out += "url = " + format_value(r.url.href()) + "\n";
        if (r.dir) out += "dir = " + format_value(*r.dir) + "\n";
        out += "name = " + format_value(r.name) + "\n";
    }
    return out;
}

void remember_recent(const pennon_desktop::GlobalPreferences& prefs, const PlayingContent& content) {
    const auto limit = prefs.recent_limit();
    std::optional<std::string> dir;
    if (content.dir()) dir = content.dir()->string();
    pennon_desktop::Bookmark entry{content.url(), std::move(dir), content.name()};
    auto written = prefs.write_recents([&](pennon_desktop::DocumentHolder<pennon_desktop::BookmarkList>& holder) {
        if (!push_recent(holder.values, std::move(entry), limit)) return;
        // The recents file is the program's own: it is written whole from the list.
        if (auto doc = pennon_desktop::toml_edit::Document::parse(recents_text(holder.values)))
            holder.document = std::move(*doc);
    });
    if (!written) PENNON_WARN(kContentLog, "Couldn't update recents: {}", written.error().message());
}

}  // namespace pennon_player
