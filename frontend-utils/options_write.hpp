#pragma once
// Player options written into a TOML document in place: each present option
// sets its key, each absent one removes it; the values follow the document.
#include "frontend-utils/document_holder.hpp"
#include "frontend-utils/player_options.hpp"

namespace pennon_frontend {

// `referer` and `cookie` have no key: the holder's are left as they were.
void write_player_options(DocumentHolder<PlayerOptions>& holder, const PlayerOptions& options);

}  // namespace pennon_frontend
