#pragma once
// Checks for programmer faults: one part of the code breaking a promise to
// another (a command handler reading an argument its record kind does not
// have). Bad outside data is never such a fault: it is reported and read as
// its documented default.
//
// The checks are compiled in when QUOR_CHECKS is defined (Debug builds, the
// sanitizer and fuzz builds, or -DQUOR_CHECKS=ON); a failed check prints its
// message and aborts, so a fuzz run or a test stops at the faulty call.
// Otherwise QUOR_CHECK evaluates nothing, not even its condition.
#include <cstdio>
#include <cstdlib>
#include <string>

namespace quor::kit {

[[noreturn]] inline void check_failed(const std::string& message) {
  std::fprintf(stderr, "quor: programmer fault: %s\n", message.c_str());
  std::fflush(stderr);
  std::abort();
}

#ifdef QUOR_CHECKS
inline constexpr bool kChecks = true;
#else
inline constexpr bool kChecks = false;
#endif

}  // namespace quor::kit

// `message` (a std::string expression) is built only when `condition` fails.
#ifdef QUOR_CHECKS
#define QUOR_CHECK(condition, message)                     \
  do {                                                     \
    if (!(condition)) ::quor::kit::check_failed(message);  \
  } while (false)
#else
// Never runs; it keeps what only the check uses from looking unused.
#define QUOR_CHECK(condition, message)                                           \
  do {                                                                           \
    if (false && !(condition)) ::quor::kit::check_failed(message);               \
  } while (false)
#endif
