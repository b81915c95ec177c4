/*
 * Builds the JSON texts for the page, each serialized by dumped_answer. Rejected and Failed
 * outcomes both go through failed_answer, so the page meets four statuses: sent, wait, busy and
 * failed.
 */
#include "desktop/launcher/reports/answers.hpp"

#include <nlohmann/json.hpp>

namespace pennon_launcher::reports {

namespace {

// Members keep their order; invalid UTF-8 from outside texts is replaced.
using OrderedJson = nlohmann::ordered_json;

std::string dumped_answer(const OrderedJson& j) {
    // Indent -1 keeps the text on one line; the replace handler writes U+FFFD for bad bytes, where
    // the default handler would throw.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

std::string failed_answer(std::string_view message) {
    OrderedJson j;
    j["status"] = "failed";
    j["message"] = std::string(message);
    return dumped_answer(j);
}

std::string outcome_answer(const pennon_reports::reportnow::Outcome& outcome) {
    namespace rn = pennon_reports::reportnow;
    OrderedJson j;
    if (const auto* sent = std::get_if<rn::Sent>(&outcome)) {
        j["status"] = "sent";
        j["id"] = sent->id ? OrderedJson(*sent->id) : OrderedJson(nullptr);
    } else if (std::holds_alternative<rn::TooSoon>(outcome)) {
        j["status"] = "wait";
    } else if (std::holds_alternative<rn::Busy>(outcome)) {
        j["status"] = "busy";
    } else if (const auto* no = std::get_if<rn::Rejected>(&outcome)) {
        return failed_answer(no->message);
    } else {
        // Reached by elimination: std::get throws for any other type, so a new kind of outcome
        // needs its own branch above.
        return failed_answer(std::get<rn::Failed>(outcome).text);
    }
    return dumped_answer(j);
}

std::string preview_answer(std::string_view game, std::string_view reason,
                           const std::vector<std::pair<std::string, std::string>>& fields) {
    OrderedJson j;
    j["game"] = std::string(game);
    j["reason"] = std::string(reason);
    OrderedJson list = OrderedJson::array();
    // Pairs in an array, unlike object members, keep repeated names: a=1 and a=2 give
    // [["a","1"],["a","2"]].
    for (const auto& [name, value] : fields) list.push_back(OrderedJson::array({name, value}));
    j["fields"] = std::move(list);
    return dumped_answer(j);
}

}  // namespace pennon_launcher::reports
