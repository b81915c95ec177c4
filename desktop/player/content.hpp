#pragma once
// What a player plays: a plain movie or a bundle (a folder or ".pnb" file
// with a manifest), the launch options a bundle completes, and the entry the
// main movie leaves in the recents.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "desktop/player/launch_options.hpp"
#include "frontend-utils/bundle.hpp"
#include "frontend-utils/content.hpp"
#include "url/url.hpp"

namespace pennon_desktop {
struct Bookmark;
class GlobalPreferences;
}  // namespace pennon_desktop

namespace pennon_player {

// One content type for the whole desktop: what the host opens and what the
// player plays.
using ContentDescriptor = pennon_frontend::ContentDescriptor;
using PlayingContent = pennon_frontend::PlayingContent;

// Opens a "file:" URL as a bundle when it is one; anything else plays as a
// plain movie. What is not a bundle is silent; a broken bundle is logged.
PlayingContent detect_content(ContentDescriptor descriptor);

// For a bundle: its player options fill what the launch left unset; its
// parameters come before the launch's own.
LaunchOptions effective_options(const LaunchOptions& launch, const PlayingContent& content);

// Moves an equal entry to the end, or appends and drops the oldest down to
// `limit`; a limit of 0 changes nothing. Gives whether the list changed.
bool push_recent(std::vector<pennon_desktop::Bookmark>& list, pennon_desktop::Bookmark entry, std::uint64_t limit);
// The "recents.toml" text of a list.
std::string recents_text(const std::vector<pennon_desktop::Bookmark>& list);
// Adds the main movie to the recents and writes "recents.toml"; a failed
// write is logged.
void remember_recent(const pennon_desktop::GlobalPreferences& prefs, const PlayingContent& content);

}  // namespace pennon_player
