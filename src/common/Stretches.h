// Work on the stretches of a large array shared among the processor cores.
#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace kv {

// Runs `work(k)` for k in [0, count): k = 0 on this thread, the others on threads of their own
// (here instead when no thread is to be had). An exception (memory exhausted) reaches the caller
// once every thread has ended.
template <typename Fn>
void RunEachOnItsThread(std::size_t count, Fn&& work) {
    std::vector<std::exception_ptr> errors(count);
    auto guarded = [&](std::size_t k) {
        try {
            work(k);
        } catch (...) {
            errors[k] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    for (std::size_t k = 1; k < count; ++k) {
        try {
            threads.emplace_back(guarded, k);
        } catch (const std::system_error&) {
            guarded(k);
        }
    }
    if (count > 0) guarded(0);
    for (std::thread& t : threads) t.join();
    for (const std::exception_ptr& e : errors)
        if (e) std::rethrow_exception(e);
}

// Calls `work(begin, end)` on consecutive stretches of [0, size), one per core, when there are
// at least `minPerStretch` items for each.
template <typename Fn>
void ForEachStretch(std::size_t size, std::size_t minPerStretch, Fn&& work) {
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t count = std::clamp<std::size_t>(
        size / std::max<std::size_t>(minPerStretch, 1), 1, std::min<std::size_t>(cores, 8));
    RunEachOnItsThread(count,
                       [&](std::size_t k) { work(size * k / count, size * (k + 1) / count); });
}

}  // namespace kv
