#include <gtest/gtest.h>


#include <cstdio>
#include <filesystem>

#include "kit/files.h"
#include "support/paths.h"
#include "support/process.h"

namespace quor {
namespace {

std::string tool() { return (test::binary_dir() / "tools" / "quor-config").string(); }

// Runs a command in `dir`; returns its standard output.
std::string run_in(const std::filesystem::path& dir, const std::string& command, int& status) {
  test::CommandRun run = test::run_command("cd '" + dir.string() + "' && " + command);
  status = run.status;
  return run.output;
}

TEST(ConfigTool, BuildThenDumpToStandardOutput) {
  auto dir = test::fresh_temp_dir("config-tool");
  ASSERT_TRUE(kit::write_file(dir / "game.toml", "title = \"星降る坂\"\nscreen_size_code = 3\n"));
  int status = -1;
  run_in(dir, tool() + " build game.toml", status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(std::filesystem::file_size(dir / "_CONFIG.QRX"), 2048u);  // the default output name
  std::filesystem::rename(dir / "_CONFIG.QRX", dir / "built.qrx");

  std::string text = run_in(dir, tool() + " dump built.qrx", status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(text.find("title = '星降る坂'"), std::string::npos);
  EXPECT_NE(text.find("screen_size_code = 3"), std::string::npos);
  // Dumping writes nothing but its output: no stray configuration file.
  EXPECT_FALSE(std::filesystem::exists(dir / "_CONFIG.QRX"));

  run_in(dir, tool() + " build missing.toml", status);
  EXPECT_NE(status, 0);
}

}  // namespace
}  // namespace quor
