// The launcher: starts the game program "lisandre" (the engine under the
// game's name) from the current directory, with no arguments, and waits until
// it ends. It shows nothing; a game that cannot be started ends it at once
// with status 0.
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;

namespace {

constexpr const char* kGameProgram = "./lisandre";

}  // namespace

int main() {
  // Our own arguments are not passed on: the game gets its name alone.
  char program[256] = {};
  for (int i = 0; kGameProgram[i] != '\0' && i < 255; ++i) program[i] = kGameProgram[i];
  char* argv[] = {program, nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0) return 0;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return 0;  // the wait ended because the game ended
}
