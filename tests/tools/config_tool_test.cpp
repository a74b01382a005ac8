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

// init writes the description an author starts from: it builds without a
// word, and an existing file is never overwritten. build warns of an
// unusable game on stderr and still writes it.
TEST(ConfigTool, InitGivesADescriptionThatBuildsQuietlyAndBuildWarnsOfAnUnusableOne) {
  auto dir = test::fresh_temp_dir("config-tool-init");
  int status = -1;
  run_in(dir, tool() + " init -o game.toml", status);
  ASSERT_EQ(status, 0);
  std::string said = run_in(dir, tool() + " build game.toml 2>&1", status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(said, "");
  EXPECT_EQ(std::filesystem::file_size(dir / "_CONFIG.QRX"), 2048u);

  ASSERT_TRUE(kit::write_file(dir / "mine.toml", "title = \"mine\"\n"));
  std::string refused = run_in(dir, tool() + " init -o mine.toml 2>&1", status);
  EXPECT_NE(status, 0);
  EXPECT_NE(refused.find("mine.toml exists"), std::string::npos) << refused;
  EXPECT_EQ(kit::read_file_as_string(dir / "mine.toml"), "title = \"mine\"\n");

  std::string warned = run_in(dir, tool() + " build mine.toml -o mine.qrx 2>&1", status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "mine.qrx"));
  EXPECT_NE(warned.find("mine.toml: warning: base_text_size is 0: message text is invisible"), std::string::npos)
      << warned;
  EXPECT_NE(warned.find("mine.toml: warning: default_volumes[1] (music) is 0"), std::string::npos) << warned;
}

}  // namespace
}  // namespace quor
