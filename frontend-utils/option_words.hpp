/*
 * Tables that pair each settings word with its value, kept in one place so that what is written
 * can be read back. Reading searches a table by word, and word_of searches it by value. Alignment
 * is the exception on the way out: its values are bit sets, and the writer has a switch of its own
 * for them.
 */
#pragma once
// The words of the enumerated player options in settings files, shared by
// their reader and their writer.
#include "core/player/player_settings.hpp"
#include "core/stage/stage_settings.hpp"

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

namespace pennon_frontend::option_words {

using pennon_core::Letterbox;
using pennon_core::LoadBehavior;
using pennon_core::PlayerRuntime;
using pennon_core::StageAlign;
using pennon_core::StageQuality;
using pennon_core::StageScaleMode;

// The count is part of the type. A new row needs a higher count to compile, while a count that is
// too high leaves pairs with an empty word at the end.
inline constexpr std::array<std::pair<std::string_view, StageQuality>, 8> quality_words{{
    {"low", StageQuality::Low},
    {"medium", StageQuality::Medium},
    {"high", StageQuality::High},
    {"best", StageQuality::Best},
    {"8x8", StageQuality::High8x8},
    {"8x8linear", StageQuality::High8x8Linear},
    {"16x16", StageQuality::High16x16},
    {"16x16linear", StageQuality::High16x16Linear},
}};

// Each value is a set of edge bits: a corner joins two edges, and "center" has none. A word
// changed here must also be changed in align_word in options_write.cpp, or written files no longer
// read back.
inline constexpr std::array<std::pair<std::string_view, std::uint8_t>, 9> align_words{{
    {"center", 0},
    {"top", StageAlign::TOP},
    {"bottom", StageAlign::BOTTOM},
    {"left", StageAlign::LEFT},
    {"right", StageAlign::RIGHT},
    {"top_left", StageAlign::TOP | StageAlign::LEFT},
    {"top_right", StageAlign::TOP | StageAlign::RIGHT},
    {"bottom_left", StageAlign::BOTTOM | StageAlign::LEFT},
    {"bottom_right", StageAlign::BOTTOM | StageAlign::RIGHT},
}};

inline constexpr std::array<std::pair<std::string_view, StageScaleMode>, 4> scale_words{{
    {"exact_fit", StageScaleMode::ExactFit},
    {"no_border", StageScaleMode::NoBorder},
    {"no_scale", StageScaleMode::NoScale},
    {"show_all", StageScaleMode::ShowAll},
}};

inline constexpr std::array<std::pair<std::string_view, LoadBehavior>, 3> load_words{{
    {"streaming", LoadBehavior::Streaming},
    {"delayed", LoadBehavior::Delayed},
    {"blocking", LoadBehavior::Blocking},
}};

// The first row doubles as word_of's fallback, so reordering the rows changes what an unlisted
// value is written as.
inline constexpr std::array<std::pair<std::string_view, Letterbox>, 3> letterbox_words{{
    {"off", Letterbox::Off},
    {"fullscreen", Letterbox::Fullscreen},
    {"on", Letterbox::On},
}};

inline constexpr std::array<std::pair<std::string_view, PlayerRuntime>, 2> runtime_words{{
    {"flash_player", PlayerRuntime::FlashPlayer},
    {"air", PlayerRuntime::Air},
}};

// The word written for a value; the table's first word when none matches.
template <class T, std::size_t N>
constexpr std::string_view word_of(T value, const std::array<std::pair<std::string_view, T>, N>& words) {
    // T has to be the same type in the value and the table. StageScaleMode::NoScale, for example,
    // passes two rows of scale_words and returns "no_scale".
    for (const auto& [w, v] : words)
        if (v == value) return w;
    // A value outside the table still gives a readable word, for quality "low". This needs a table
    // with at least one row.
    return words[0].first;
}

}  // namespace pennon_frontend::option_words
