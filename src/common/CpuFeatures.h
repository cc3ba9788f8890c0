// The processor's vector instructions, for the few loops over every reading of a survey that are
// built twice: once for any x86-64 processor and once for AVX2. Both builds give the same
// results bit for bit because AVX2 alone has no fused multiply-add: the compiler would contract
// a * b + c into one rounding where "fma" is among the targets, so it must never be added here.
#pragma once

#include <atomic>

namespace kv {

// Whether the AVX2 builds may run where the processor has AVX2; tests turn them off to compare
// the two builds.
inline std::atomic<bool>& Avx2Allowed() {
    static std::atomic<bool> allowed{true};
    return allowed;
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define KV_AVX2_BUILDS 1
#define KV_TARGET_AVX2 __attribute__((target("avx2")))
inline bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has && Avx2Allowed();
}
#else
#define KV_AVX2_BUILDS 0
#define KV_TARGET_AVX2
inline bool HasAvx2() {
    return false;
}
#endif

}  // namespace kv
