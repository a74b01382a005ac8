#pragma once
// Runs a program of the build the way a user would, through the shell.
#include <string>

namespace quor::test {

struct CommandRun {
  int status = -1;     // exit status; -1 when the command could not run or did not exit normally
  std::string output;  // what it wrote to standard output
};

CommandRun run_command(const std::string& shell_command);

}  // namespace quor::test
