// Exit codes of the program and of its headless commands.
#pragma once

namespace kostmo::exitcode {

inline constexpr int kOk = 0;
// Not done, or done in part: start-up failed, some recipes were left out, a file is damaged.
inline constexpr int kProblems = 1;
// A bad command line, an unreadable file, a file that is no collection.
inline constexpr int kUsage = 2;

} // namespace kostmo::exitcode
