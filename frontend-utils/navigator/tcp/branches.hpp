#pragma once
// Branches of one socket task run side by side on its thread: the first to
// finish ends them all. The others are told to stop (their waits are woken,
// their socket operations cancelled) and are waited for before the task goes
// on, since they use what the task owns.
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

#include "frontend-utils/navigator/tcp/task_loop.hpp"

namespace pennon_navigator::tcp {

template <class R>
class Branches {
public:
    explicit Branches(const asio::any_io_executor& ex) : ex_(ex), signal_(ex) {}

    // A branch yields a result to finish, or none when it stopped on request.
    void add(std::function<Task<std::optional<R>>()> branch) { pending_.push_back(std::move(branch)); }
    // Called once the first branch finished, to make the others stop.
    void on_stop(std::function<void()> stop) { stops_.push_back(std::move(stop)); }
    // A branch calls this once it has decided to finish, before it reports
    // anything of its end: false when another one got there first (it then
    // stops without a word), so that one end is reported.
    bool finish_first() {
        if (claimed_) return false;
        claimed_ = true;
        return true;
    }
    bool stopping() const { return stopping_ || claimed_; }

    // Starts the branches in an order that begins at a random one, and gives
    // the first result.
    Task<R> run() {
        thread_local std::mt19937 branch_dice(std::random_device{}());
        const std::size_t n = pending_.size();
        const std::size_t first = n ? branch_dice() % n : 0;
        auto state = state_;
        for (std::size_t i = 0; i < n; ++i) {
            auto branch = pending_[(first + i) % n];
            ++state->running;
            asio::co_spawn(
                ex_, [branch]() -> Task<std::optional<R>> { co_return co_await branch(); },
                [state, this](std::exception_ptr e, std::optional<R> r) {
                    --state->running;
                    if (!state->result) {
                        if (r) state->result = std::move(r);
                        else if (e) state->failure = e;
                    }
                    signal_.notify();
                });
        }
        while (!state->result && !state->failure && state->running > 0) co_await signal_.wait();
        stopping_ = true;
        for (auto& s : stops_) s();
        while (state->running > 0) co_await signal_.wait();
        if (state->failure && !state->result) std::rethrow_exception(state->failure);
        if (!state->result) throw std::logic_error("every branch stopped without a result");
        co_return std::move(*state->result);
    }

private:
    struct State {
        std::optional<R> result;
        std::exception_ptr failure;
        int running = 0;
    };
    asio::any_io_executor ex_;
    Signal signal_;
    std::vector<std::function<Task<std::optional<R>>()>> pending_;
    std::vector<std::function<void()>> stops_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
    bool stopping_ = false;
    bool claimed_ = false;
};

}  // namespace pennon_navigator::tcp
