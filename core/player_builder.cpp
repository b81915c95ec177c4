/*
 * Turns the options collected in a builder into a running player. Backends and settings are filled
 * in first, with a default for whatever was not given; then the arena is made, the library movie
 * is run and the root movie is installed. The language helpers map the UI's language to an index
 * into one fixed table, and build() stores that index in the player's system settings.
 */
#include "core/player_builder.hpp"

#include <array>

#include "base/log.hpp"
#include "core/null_script_seams.hpp"
#include "core/player_arena.hpp"
#include "core/update_context.hpp"
#include "memory/alloc_admission.hpp"
#include "swf/container.hpp"

namespace pennon_core {
namespace {

// Positions matter: language_index returns the literals 3, 12, 16 and 19 as indexes into this
// table, so inserting or moving an entry means changing those numbers too.
constexpr std::array<const char*, 21> kLanguageCodes = {"cs", "da", "nl",    "en", "fi", "fr",    "de",
                                                        "hu", "it", "ja",    "ko", "no", "xu",    "pl",
                                                        "pt", "ru", "zh-CN", "es", "sv", "zh-TW", "tr"};

}  // namespace

std::uint8_t language_index(const LanguageId& id) noexcept {
    const std::string& lang = id.language;
    if (lang.empty() || lang == "und") return 12;
    if (lang == "zh") {
        // A script or a variant rules Taiwan out: plain zh with region TW gives 19, but the same
        // region with a script given falls to 16.
        bool taiwan = !id.script && id.region == "TW" && id.variants.empty();
        return taiwan ? 19 : 16;
    }
    // Index 0 is never chosen from a language.
    for (std::uint8_t i = 1; i < kLanguageCodes.size(); ++i) {
        if (i == 12 || i == 16 || i == 19) continue;
        if (lang == kLanguageCodes[i]) return i;
    }
    return 3;
}

const char* language_code(std::uint8_t index) noexcept {
    return index < kLanguageCodes.size() ? kLanguageCodes[index] : "en";
}

std::shared_ptr<SharedPlayer> PlayerBuilder::build() {
    // Every movie body decompressed from now on asks the memory admission
    // first; the first player of the process installs the hook.
    swf::read::set_admission(&pennon_memory::alloc_admission::admits_swf_body);

    auto shared = std::make_shared<SharedPlayer>();
    std::unique_ptr<Player> player(new Player());
    Player& p = *player;
    // Moving empties the builder's own pointers, so a second build() from the same builder gets
    // the default backends.
    p.ui_ = ui_ ? std::move(ui_) : std::make_unique<NullUiBackend>();
    p.storage_ = storage_ ? std::move(storage_) : std::make_unique<MemoryStorageBackend>();
    p.log_ = log_ ? std::move(log_) : std::make_unique<NullLogBackend>();
    p.locale_ = locale_ ? std::move(locale_) : std::make_unique<DefaultLocaleBackend>();
    p.navigator_ = navigator_ ? std::move(navigator_) : std::make_unique<NullNavigatorBackend>();
    p.avm1_ = avm1_ ? std::move(avm1_) : std::make_unique<NullAvm1Side>();
    p.avm2_ = avm2_ ? std::move(avm2_) : std::make_unique<NullAvm2Side>();

    p.player_version_ = player_version_.value_or(32);
    // A rate that was given counts as forced even when it equals the default of 12.
    p.forced_frame_rate_ = frame_rate_.has_value();
    p.frame_rate_ = frame_rate_.value_or(12.0);
    p.paused_ = !autoplay_;
    p.start_ = pennon_platform::now();
    p.system_.language_index = language_index(p.ui_->language());
    p.system_.screen_dpi = screen_dpi_.value_or(72.0);
    p.system_.touchscreen_type = touchscreen_type_;

    p.arena_ = std::make_unique<PlayerArena>(p.player_version_);
    p.self_ = shared;
    shared->player = std::move(player);

    // Held until return, so whoever locks this mutex first sees the player with both movies dealt
    // with.
    std::lock_guard lock(shared->mutex);
    p.mutate_with_update_context([](UpdateContext& ctx) { ctx.avm1.run_library_movie(ctx); });
    if (movie_) {
        p.mutate_with_update_context([&](UpdateContext& ctx) {
            // A failed install is only logged; the caller still gets the player.
            if (auto installed = ctx.set_root_movie(std::move(*movie_)); !installed)
                PENNON_ERROR("pennon_core::player", "The movie wasn't installed: {}", installed.error().message());
        });
        movie_.reset();
    }
    return shared;
}

}  // namespace pennon_core
