/*
 * Runs the built launcher through the shell in a fresh folder, with and without a game there, and
 * checks its exit status and what the game wrote.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "kit/files.h"
#include "support/paths.h"

namespace quor {
namespace {

std::string launcher() { return (test::binary_dir() / "quor-launcher").string(); }

int run_in(const std::filesystem::path& dir, const std::string& command) {
  std::string line = "cd '" + dir.string() + "' && " + command;
  // The result is a wait status, so exit 7 would not read as 7 until unpacked; a shell ended by a
  // signal gives -1.
  int status = std::system(line.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Launcher, EndsAtOnceWithStatusZeroWhenTheGameIsMissing) {
  auto dir = test::fresh_temp_dir("launcher-missing");
  EXPECT_EQ(run_in(dir, launcher()), 0);
}

TEST(Launcher, WaitsForTheGameAndPassesNoArguments) {
  auto dir = test::fresh_temp_dir("launcher-game");
  // The sleep exposes a launcher that returns early, as ran.txt would not exist yet; the 7 shows
  // that the game's status is not passed on.
  ASSERT_TRUE(kit::write_file(dir / "lisandre", "#!/bin/sh\nsleep 0.3\necho \"$#\" > ran.txt\nexit 7\n"));
  std::filesystem::permissions(dir / "lisandre", std::filesystem::perms::owner_all);
  EXPECT_EQ(run_in(dir, launcher() + " extra arguments"), 0);
  // The game had finished (its file exists) before the launcher returned.
  EXPECT_EQ(kit::read_file_as_string(dir / "ran.txt"), "0\n");  // the argument count
}

}  // namespace
}  // namespace quor
