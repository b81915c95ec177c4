#pragma once
// The player window's "Report a problem" dialog: a reason, a description and
// a character name, a look at what will be sent, and Send. Nothing leaves the
// machine but on Send; the send and each reason's preview run on threads of
// their own and hand their results back through shared slots.
#include "desktop/gui/dialogs/dialog_ui.hpp"
#include "desktop/gui/dialogs/report_jobs.hpp"
#include "desktop/gui/dialogs/shown_items.hpp"
#include "desktop/reports/submit.hpp"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace pennon_gui {

class ReportDialog {
public:
    static constexpr std::size_t kDescriptionLimit = 1000, kCharacterLimit = 100;

    // What the dialog's threads run; `repaint` asks the GUI for a frame once a
    // result is stored. The defaults are the report collector's.
    struct Jobs {
        std::function<pennon_reports::reportnow::Outcome(std::string reason, std::string description,
                                                         std::string character)>
            send;
        std::function<std::optional<report_dialog::Fields>(std::string reason)> preview;
        std::function<void()> repaint;
    };
    static Jobs standard_jobs(std::function<void()> repaint);

    explicit ReportDialog(Jobs jobs);

    // One frame of the dialog's window; false once Close or Cancel is
    // pressed or the window is closed.
    bool show(const DialogUi& ui);

    const std::string& description() const { return description_; }
    const std::string& character() const { return character_; }
    const std::optional<std::string>& status() const { return status_; }
    std::size_t reason() const { return reason_; }
    bool sending() const { return sending_; }
    bool sent() const { return sent_; }
    // Where the controls were drawn in the last frame: "reason", "description",
    // "character", "whats-sent", "send", "cancel", "close".
    const ShownItems& shown() const { return shown_; }

private:
    struct OutcomeSlot {
        std::mutex lock;
        std::optional<pennon_reports::reportnow::Outcome> outcome;
    };
    struct Previews {
        std::mutex lock;
        std::map<std::size_t, report_dialog::Fields> lists;
    };

    void take_outcome(const DialogUi& ui);
    void show_form(const DialogUi& ui, bool other);
    void show_whats_sent(const DialogUi& ui);
    bool show_buttons(const DialogUi& ui, bool other);
    void start_preview(std::size_t reason);
    void start_send();

    Jobs jobs_;
    std::string description_, character_;
    std::optional<std::string> status_;
    std::shared_ptr<OutcomeSlot> outcome_ = std::make_shared<OutcomeSlot>();
    std::shared_ptr<Previews> previews_ = std::make_shared<Previews>();
    std::set<std::size_t> asked_;
    std::size_t reason_ = 0;
    bool sending_ = false;
    bool sent_ = false;
    ShownItems shown_;
};

}  // namespace pennon_gui
