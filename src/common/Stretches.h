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

// How many stretches ForEachStretch makes of `size` items: one per core, when there are at
// least `minPerStretch` items for each.
inline std::size_t StretchCount(std::size_t size, std::size_t minPerStretch) {
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return std::clamp<std::size_t>(size / std::max<std::size_t>(minPerStretch, 1), 1,
                                   std::min<std::size_t>(cores, 8));
}

// Calls `work(k, begin, end)` for the k-th of `count` consecutive stretches of [0, size), each
// on its own thread; the caller sizes its per-stretch results by the same count.
template <typename Fn>
void ForEachNumberedStretch(std::size_t size, std::size_t count, Fn&& work) {
    RunEachOnItsThread(count,
                       [&](std::size_t k) { work(k, size * k / count, size * (k + 1) / count); });
}

// Calls `work(begin, end)` on consecutive stretches of [0, size), one per core, when there are
// at least `minPerStretch` items for each.
template <typename Fn>
void ForEachStretch(std::size_t size, std::size_t minPerStretch, Fn&& work) {
    ForEachNumberedStretch(size, StretchCount(size, minPerStretch),
                           [&](std::size_t, std::size_t from, std::size_t to) { work(from, to); });
}

}  // namespace kv
