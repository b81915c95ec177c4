/*
 * Builds the dropdown fields for the launch options, pairing each value with the text id of its
 * label. Most builders hand a constant table to choices_of, which derives both the list of values
 * and the naming function from it. Alignment, scale mode and the boolean are built by hand because
 * their values or texts do not fit that pattern. Labels are looked up through the DialogUi passed
 * at the time of the call, so a field stores ids and no translated text.
 */
#include "desktop/gui/dialogs/open_dialog_choices.hpp"

#include <array>
#include <utility>

namespace pennon_gui::open_choices {

namespace {

using pennon_core::StageAlign;

// The table's order becomes the order of the values. The naming function captures the table by
// value, so it does not depend on the caller's array. A value the table lacks gets the first
// entry's label, so moving another entry to the front changes that fallback.
template <typename T, std::size_t N>
EnumDropdownField<T> choices_of(const std::array<std::pair<T, std::string_view>, N>& entries, T initial) {
    std::vector<T> values;
    for (const auto& e : entries) values.push_back(e.first);
    auto name = [entries](const T& v, const DialogUi& ui) {
        for (const auto& e : entries)
            if (e.first == v) return ui.t(e.second);
        return ui.t(entries[0].second);
    };
    return EnumDropdownField<T>(std::move(values), initial, std::move(name));
}

// Keyed by the raw edge bits: no edge at all is the centre, and a corner is the union of two
// edges. The centre entry has to stay first, because align_name_id falls back to it.
constexpr std::array<std::pair<std::uint8_t, std::string_view>, 9> kAlignNames{{
    {0, "align-center"},
    {StageAlign::TOP, "align-top"},
    {StageAlign::BOTTOM, "align-bottom"},
    {StageAlign::LEFT, "align-left"},
    {StageAlign::RIGHT, "align-right"},
    {StageAlign::TOP | StageAlign::LEFT, "align-top-left"},
    {StageAlign::TOP | StageAlign::RIGHT, "align-top-right"},
    {StageAlign::BOTTOM | StageAlign::LEFT, "align-bottom-left"},
    {StageAlign::BOTTOM | StageAlign::RIGHT, "align-bottom-right"},
}};

}  // namespace

EnumDropdownField<pennon_desktop::SocketMode> socket_mode(pennon_desktop::SocketMode initial) {
    using M = pennon_desktop::SocketMode;
    static constexpr std::array<std::pair<M, std::string_view>, 3> entries{{
        {M::Allow, "tcp-connections-allow"},
        {M::Ask, "tcp-connections-ask"},
        {M::Deny, "tcp-connections-deny"},
    }};
    return choices_of(entries, initial);
}

EnumDropdownField<pennon_core::LoadBehavior> load_behavior(pennon_core::LoadBehavior initial) {
    using B = pennon_core::LoadBehavior;
    static constexpr std::array<std::pair<B, std::string_view>, 3> entries{{
        {B::Streaming, "load-behavior-streaming"},
        {B::Delayed, "load-behavior-delayed"},
        {B::Blocking, "load-behavior-blocking"},
    }};
    return choices_of(entries, initial);
}

EnumDropdownField<pennon_core::StageQuality> quality(pennon_core::StageQuality initial) {
    using Q = pennon_core::StageQuality;
    static constexpr std::array<std::pair<Q, std::string_view>, 8> entries{{
        {Q::Low, "quality-low"},
        {Q::Medium, "quality-medium"},
        {Q::High, "quality-high"},
        {Q::Best, "quality-best"},
        {Q::High8x8, "quality-high8x8"},
        {Q::High8x8Linear, "quality-high8x8linear"},
        {Q::High16x16, "quality-high16x16"},
        {Q::High16x16Linear, "quality-high16x16linear"},
    }};
    return choices_of(entries, initial);
}

EnumDropdownField<pennon_core::Letterbox> letterbox(pennon_core::Letterbox initial) {
    using L = pennon_core::Letterbox;
    static constexpr std::array<std::pair<L, std::string_view>, 3> entries{{
        {L::On, "letterbox-on"},
        {L::Fullscreen, "letterbox-fullscreen"},
        {L::Off, "letterbox-off"},
    }};
    return choices_of(entries, initial);
}

// Compares the whole bit set and does not test single edges, so TOP | LEFT passes over "align-top"
// and "align-left" and ends at "align-top-left". A combination without an entry, such as TOP |
// BOTTOM, is named "align-center".
std::string_view align_name_id(StageAlign align) {
    for (const auto& [bits, id] : kAlignNames)
        if (bits == align.bits) return id;
    return kAlignNames[0].second;
}

EnumDropdownField<StageAlign> align(StageAlign initial) {
    std::vector<StageAlign> values;
    // The table holds plain bits, so each key is wrapped into a StageAlign for the field.
    for (const auto& e : kAlignNames) values.push_back(StageAlign{e.first});
    return EnumDropdownField<StageAlign>(
        std::move(values), initial, [](const StageAlign& a, const DialogUi& ui) { return ui.t(align_name_id(a)); });
}

EnumDropdownField<pennon_core::StageScaleMode> scale_mode(pennon_core::StageScaleMode initial) {
    using S = pennon_core::StageScaleMode;
    // Each mode carries a tooltip id beside its label, which the pairs taken by choices_of have no
    // place for.
    struct Entry {
        S value;
        std::string_view name, tooltip;
    };
    // Static storage lets the two lambdas below use the table without a capture and after this
    // function has returned. ShowAll has to stay at index 1, which the label lookup uses as its
    // fallback.
    static constexpr std::array<Entry, 4> entries{{
        {S::NoScale, "scale-mode-noscale", "scale-mode-noscale-tooltip"},
        {S::ShowAll, "scale-mode-showall", "scale-mode-showall-tooltip"},
        {S::ExactFit, "scale-mode-exactfit", "scale-mode-exactfit-tooltip"},
        {S::NoBorder, "scale-mode-noborder", "scale-mode-noborder-tooltip"},
    }};
    std::vector<S> values;
    for (const auto& e : entries) values.push_back(e.value);
    EnumDropdownField<S> field(std::move(values), initial, [](const S& v, const DialogUi& ui) {
        for (const auto& e : entries)
            if (e.value == v) return ui.t(e.name);
        return ui.t(entries[1].name);
    });
    field.tooltip = [](const S& v, const DialogUi& ui) -> std::optional<std::string> {
        for (const auto& e : entries)
            if (e.value == v) return ui.t(e.tooltip);
        // An unlisted value gets no tooltip at all, while its label falls back to ShowAll; a
        // borrowed explanation would describe the wrong mode.
        return std::nullopt;
    };
    return field;
}

EnumDropdownField<pennon_core::PlayerRuntime> runtime(pennon_core::PlayerRuntime initial) {
    using R = pennon_core::PlayerRuntime;
    static constexpr std::array<std::pair<R, std::string_view>, 2> entries{{
        {R::FlashPlayer, "player-runtime-flash"},
        {R::Air, "player-runtime-air"},
    }};
    return choices_of(entries, initial);
}

// There is no table here: a bool has two values, and the naming function picks "enable" or
// "disable" directly. The field is default-built and then given its naming function and its
// starting value.
BooleanDropdownField boolean(bool initial) {
    BooleanDropdownField field;
    field.name = [](bool v, const DialogUi& ui) { return ui.t(v ? "enable" : "disable"); };
    field.current = initial;
    return field;
}

}  // namespace pennon_gui::open_choices
