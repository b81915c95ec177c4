/*
 * Draws the report form each frame and runs its slow work, building a preview and sending, on
 * detached threads. A thread never touches the dialog: it gets copies of its input, leaves its
 * result in a slot or map behind a lock, and asks for a repaint. The next show() takes a send's
 * outcome first, then draws the form, what will be sent, the status and the buttons from that
 * state. While a send runs, and after one succeeded, the form is disabled.
 */
#include "desktop/gui/dialogs/report_dialog.hpp"

#include "base/text.hpp"
#include "desktop/reports/chars.hpp"
#include "desktop/reports/report_reasons.hpp"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_stdlib.h>
#include <pthread.h>

#include <algorithm>
#include <cfloat>
#include <system_error>
#include <thread>
#include <type_traits>

namespace pennon_gui {

namespace {

namespace reportnow = pennon_reports::reportnow;
namespace chars = pennon_reports::chars;

// Refuses typed characters past the field's limit; `UserData` counts the
// characters the text will hold.
struct ReportFieldLimit {
    // `count` starts at the text's present length each frame and grows with each accepted
    // character.
    std::size_t count = 0, limit = 0;
};
// Returning 1 drops the character. With a limit of 3 and 2 characters held, the first typed is
// taken and the count becomes 3; the second in the same frame is refused.
int report_refuse_past_limit(ImGuiInputTextCallbackData* data) {
    auto* limit = static_cast<ReportFieldLimit*>(data->UserData);
    if (limit->count >= limit->limit) return 1;
    ++limit->count;
    return 0;
}

// A text box whose text never passes `limit` characters, also for pasted text.
bool limited_text(const char* id, std::string& text, std::size_t limit, bool multiline, const std::string& hint) {
    // Counts characters, not bytes, so a letter of several UTF-8 bytes uses up one place.
    ReportFieldLimit counter{chars::count(text), limit};
    bool changed;
    if (multiline) {
        const ImVec2 size(320.0f, ImGui::GetTextLineHeight() * 4 + ImGui::GetStyle().FramePadding.y * 2);
        changed = ImGui::InputTextMultiline(id, &text, size, ImGuiInputTextFlags_CallbackCharFilter,
                                            report_refuse_past_limit, &counter);
        if (text.empty() && !ImGui::IsItemActive()) {
            // The toolkit's multi-line box has no hint of its own.
            const ImVec2 at(ImGui::GetItemRectMin().x + ImGui::GetStyle().FramePadding.x,
                            ImGui::GetItemRectMin().y + ImGui::GetStyle().FramePadding.y);
            // A hint longer than the box is cut at its edges and doesn't run over the widgets
            // beside it.
            ImGui::GetWindowDrawList()->PushClipRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), true);
            ImGui::GetWindowDrawList()->AddText(at, ImGui::GetColorU32(ImGuiCol_TextDisabled), hint.c_str());
            ImGui::GetWindowDrawList()->PopClipRect();
        }
    } else {
        changed =
            ImGui::InputText(id, &text, ImGuiInputTextFlags_CallbackCharFilter, report_refuse_past_limit, &counter);
    }
    // The final bound, whatever way the text came in: anything beyond `limit` characters is cut
    // from the end.
    if (chars::count(text) > limit) text = std::string(chars::first(text, limit));
    return changed;
}

// White space alone counts as blank, so it can't stand in for a description where one is needed.
bool blank(std::string_view text) { return pennon::trim_white_space(text).empty(); }

// Linux takes at most 15 bytes for a thread name and refuses longer ones. The result is ignored,
// so a new name must fit: "report preview" has 14.
void name_report_thread(const char* name) { ::pthread_setname_np(::pthread_self(), name); }

}  // namespace

// The jobs run on worker threads and take their strings by value, so they share no text with the
// form. `repaint` is called from those threads too and must allow that.
ReportDialog::Jobs ReportDialog::standard_jobs(std::function<void()> repaint) {
    Jobs jobs;
    jobs.send = [](std::string reason, std::string description, std::string character) {
        return report_dialog::run(reason, description, character);
    };
    jobs.preview = [](std::string reason) { return report_dialog::preview(reason); };
    jobs.repaint = std::move(repaint);
    return jobs;
}

ReportDialog::ReportDialog(Jobs jobs) : jobs_(std::move(jobs)) {}

void ReportDialog::take_outcome(const DialogUi& ui) {
    std::optional<reportnow::Outcome> outcome;
    {
        std::lock_guard lock(outcome_->lock);
        // The swap empties the slot, so an outcome is handled once, and the lock is released
        // before any text is looked up.
        outcome.swap(outcome_->outcome);
    }
    if (!outcome) return;
    sending_ = false;
    // Only a Sent outcome locks the form for good. After the others both flags are false, and the
    // user can edit and send again.
    sent_ = std::holds_alternative<reportnow::Sent>(*outcome);
    status_ = std::visit(
        [&](const auto& o) -> std::string {
            using T = std::decay_t<decltype(o)>;
            if constexpr (std::is_same_v<T, reportnow::Sent>) {
                if (!o.id) return ui.t("report-dialog-sent");
                // A report that got number 42 reads as the translated text followed by "#42".
                return fmt::format("{} #{}", ui.t("report-dialog-sent-number"), *o.id);
            } else if constexpr (std::is_same_v<T, reportnow::TooSoon>) {
                return ui.t("report-dialog-wait");
            } else if constexpr (std::is_same_v<T, reportnow::Busy>) {
                return ui.t("report-dialog-busy");
            } else if constexpr (std::is_same_v<T, reportnow::Rejected>) {
                return fmt::format("{} {}", ui.t("report-dialog-failed"), o.message);
            } else {
                // The remaining alternative, Failed, carries its reason in `text`.
                return fmt::format("{} {}", ui.t("report-dialog-failed"), o.text);
            }
        },
        *outcome);
}

bool ReportDialog::show(const DialogUi& ui) {
    // `shown_` lists the widgets drawn in this frame only; the parts below note each one as they
    // draw it.
    shown_.clear();
    take_outcome(ui);
    // Read before the form is drawn, so a reason picked in this frame changes the "needed" mark
    // and the Send button from the next frame on.
    const bool other = reportnow::REASONS[reason_].key == "other";
    bool open = true;
    bool done = false;
    // As tall as its contents, up to the player window's height; it scrolls beyond.
    ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0),
                                        ImVec2(FLT_MAX, std::max(100.0f, ImGui::GetIO().DisplaySize.y - 40.0f)));
    if (begin_dialog_window(ui.t("report-dialog-title"), "report-dialog", &open)) {
        show_form(ui, other);
        ImGui::NewLine();
        show_whats_sent(ui);
        ImGui::TextWrapped("%s", ui.t("report-dialog-note").c_str());
        // The progress line takes precedence; start_send() also clears the old status, so an
        // earlier failure isn't shown beside a new attempt.
        if (sending_) {
            ImGui::NewLine();
            ImGui::TextUnformatted(ui.t("report-dialog-sending").c_str());
        } else if (status_) {
            ImGui::NewLine();
            ImGui::TextWrapped("%s", status_->c_str());
        }
        ImGui::NewLine();
        done = show_buttons(ui, other);
    }
    end_dialog_window();
    return open && !done;
}

void ReportDialog::show_form(const DialogUi& ui, bool other) {
    ImGui::BeginDisabled(sending_ || sent_);
    ImGui::TextUnformatted(ui.t("report-dialog-reason").c_str());
    // The labels are the reasons' own, in every language.
    const std::string chosen(reportnow::REASONS[reason_].label);
    if (ImGui::BeginCombo("##report-reason", chosen.c_str())) {
        for (std::size_t i = 0; i < reportnow::REASONS.size(); ++i) {
            ImGui::PushID(static_cast<int>(i));
            const std::string label(reportnow::REASONS[i].label);
            if (ImGui::Selectable(label.c_str(), i == reason_)) reason_ = i;
            shown_.note(fmt::format("reason-{}", i));
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    shown_.note("reason");
    ImGui::NewLine();
    ImGui::TextUnformatted(ui.t("report-dialog-description").c_str());
    limited_text("##report-description", description_, kDescriptionLimit, true, ui.t("report-dialog-description-hint"));
    shown_.note("description");
    // With 12 characters typed it reads "12 / " and the limit, followed by the "needed" text when
    // the reason is "other".
    const std::string counter = fmt::format("{} / {}{}", chars::count(description_), kDescriptionLimit,
                                            other ? ui.t("report-dialog-needed") : "");
    ImGui::TextUnformatted(counter.c_str());
    ImGui::TextUnformatted(ui.t("report-dialog-character").c_str());
    limited_text("##report-character", character_, kCharacterLimit, false, {});
    shown_.note("character");
    ImGui::EndDisabled();
}

void ReportDialog::show_whats_sent(const DialogUi& ui) {
    // Only the part from "###" makes the widget's id, so the section stays open or closed when the
    // heading's language changes.
    const std::string heading = ui.t("report-prompt-sent") + "###report-whats-sent";
    const bool open = ImGui::CollapsingHeader(heading.c_str());
    shown_.note("whats-sent");
    if (!open) return;
    // insert() reports true only the first time a reason is seen, so each reason gets one preview
    // thread and not one per frame.
    if (asked_.insert(reason_).second) start_preview(reason_);
    report_dialog::Fields fields;
    {
        std::lock_guard lock(previews_->lock);
        auto it = previews_->lists.find(reason_);
        // Not built yet, or it couldn't be: the section stays empty and the map is looked at again
        // next frame.
        if (it == previews_->lists.end()) return;
        // Copied out so that drawing doesn't hold the lock the worker needs.
        fields = it->second;
    }
    // The two typed fields are replaced while drawing, so the preview needn't be built again with
    // each keystroke.
    for (const auto& [name, value] : fields) {
        ImGui::TextUnformatted(name.c_str());
        // What is typed now, not what the preview was built with.
        const std::string& shown = name == "gamechar" ? character_ : name == "problemDesc" ? description_ : value;
        ImGui::Indent();
        ImGui::PushTextWrapPos(0.0f);
        ImGui::TextUnformatted(shown.c_str(), shown.c_str() + shown.size());
        ImGui::PopTextWrapPos();
        ImGui::Unindent();
    }
}

bool ReportDialog::show_buttons(const DialogUi& ui, bool other) {
    // Once sent, Close is the only button, which rules out sending the same report twice.
    if (sent_) {
        const bool close = ImGui::Button(ui.t("report-dialog-close").c_str());
        shown_.note("close");
        return close;
    }
    const bool editable = !sending_ && !sent_;
    // "other" says nothing by itself, so Send waits for a description that isn't blank.
    ImGui::BeginDisabled(!editable || (other && blank(description_)));
    if (ImGui::Button(ui.t("report-dialog-send").c_str())) start_send();
    shown_.note("send");
    ImGui::EndDisabled();
    ImGui::SameLine();
    // Outside the disabled block: Cancel works during a send. It closes the window but doesn't
    // stop the thread.
    const bool cancel = ImGui::Button(ui.t("dialog-cancel").c_str());
    shown_.note("cancel");
    return cancel;
}

void ReportDialog::start_preview(std::size_t reason) {
    // The thread holds the map and the job, not the dialog, which may be gone first.
    auto previews = previews_;
    auto job = jobs_.preview;
    auto repaint = jobs_.repaint;
    const std::string key(reportnow::REASONS[reason].key);
    // Thread creation can throw. The reason is already marked as asked, so it isn't tried again
    // and its section stays empty.
    try {
        std::thread([previews, job, repaint, key, reason] {
            name_report_thread("report preview");
            // A preview that can't be built leaves the section empty.
            std::optional<report_dialog::Fields> fields = job ? job(key) : std::nullopt;
            if (!fields) return;
            {
                std::lock_guard lock(previews->lock);
                previews->lists[reason] = std::move(*fields);
            }
            // Called once the lock is released and the list stored, so the frame it causes can
            // find the list.
            if (repaint) repaint();
        }).detach();
    } catch (const std::system_error&) {}
}

void ReportDialog::start_send() {
    // Set before the thread starts, so the form and Send are disabled from the next frame and a
    // second send can't begin until take_outcome() clears it.
    sending_ = true;
    status_.reset();
    auto slot = outcome_;
    auto job = jobs_.send;
    auto repaint = jobs_.repaint;
    const std::string key(reportnow::REASONS[reason_].key);
    try {
        // The texts are copied into the thread, which may outlive the dialog and its strings.
        std::thread([slot, job, repaint, key, description = description_, character = character_] {
            name_report_thread("send report");
            reportnow::Outcome outcome = job ? job(key, description, character)
                                             : reportnow::Outcome(reportnow::Failed{"The report couldn't be made."});
            {
                std::lock_guard lock(slot->lock);
                slot->outcome = std::move(outcome);
            }
            if (repaint) repaint();
        }).detach();
    } catch (const std::system_error&) {
        std::lock_guard lock(slot->lock);
        // With no thread to answer, the failure goes into the same slot; the next show() takes it
        // like any other outcome and enables the form again.
        slot->outcome = reportnow::Failed{"The report couldn't be made."};
    }
}

}  // namespace pennon_gui
