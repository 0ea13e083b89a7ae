// Whether the tests run under AddressSanitizer. Its build runs every test,
// but the few checks that compare every combination of the full set one by
// one look at a sample there: a memory fault shows on any combination, and
// the release build still compares them all.
#pragma once

#include <cstddef>

namespace px::test {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

// Every combination in the release build, every seventh under the sanitizers.
inline constexpr size_t kOneByOneStride = kSanitized ? 7 : 1;

}  // namespace px::test
