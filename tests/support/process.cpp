/*
 * Runs a shell command to its end, collecting its output.
 */
#include "support/process.h"

#include <sys/wait.h>

#include <cstdio>

namespace quor::test {

CommandRun run_command(const std::string& shell_command) {
  CommandRun run;
  FILE* pipe = popen(shell_command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe)) run.output += buffer;
  int status = pclose(pipe);
  // An exit with 3 gives 3; a shell killed by a signal gives -1.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace quor::test
