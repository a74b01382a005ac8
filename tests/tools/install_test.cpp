// The installation as a packager makes it: `cmake --install` into a staging
// folder (DESTDIR) puts every program, its manual page and its completion,
// the desktop entry, the MIME type of a game's _CONFIG.QRX and the icon in
// their standard places, and what it installed works from there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kit/files.h"
#include "support/paths.h"
#include "support/process.h"

namespace quor {
namespace {

namespace fs = std::filesystem;

// One stripped installation per test program, removed when it ends (the
// programs are large).
struct Staging {
  fs::path dir = test::fresh_temp_dir("install");
  Staging() {
    const test::CommandRun run = test::run_command("DESTDIR='" + dir.string() + "' '" QUOR_CMAKE_COMMAND
                                                   "' --install '" + test::binary_dir().string() +
                                                   "' --prefix /usr --strip 2>&1");
    EXPECT_EQ(run.status, 0) << run.output;
  }
  ~Staging() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

fs::path installed() {
  static const Staging staging;
  return staging.dir / "usr";
}

std::string text_of(const fs::path& path) { return kit::read_file_as_string(path).value_or(""); }

TEST(Install, EveryProgramComesWithItsManualPageAndCompletion) {
  const fs::path usr = installed();
  EXPECT_TRUE(fs::is_regular_file(usr / "bin" / "quor-launcher"));
  const struct {
    const char* program;
    const char* option;  // one of its options, which page and completion must know
  } programs[] = {{"quor", "--save-dir"},       {"quor-headless", "--events"}, {"quorc", "--encoding"},
                  {"quordc", "--encoding"},     {"quor-arc", "--png"},         {"quor-pic", "--stages"},
                  {"quor-wady", "--loop"},      {"quor-config", "--output"},   {"quor-save", "--config"},
                  {"quor-build", "--check"}};
  for (const auto& p : programs) {
    SCOPED_TRACE(p.program);
    EXPECT_TRUE(fs::is_regular_file(usr / "bin" / p.program));
    const std::string page = text_of(usr / "share" / "man" / "man1" / (std::string(p.program) + ".1"));
    EXPECT_NE(page.find(".TH " + [&] {
                std::string upper = p.program;
                for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                return upper;
              }()),
              std::string::npos);
    std::string escaped = p.option;  // man pages escape the minus signs of options
    for (std::size_t at = escaped.find('-'); at != std::string::npos; at = escaped.find('-', at + 2))
      escaped.insert(at, "\\");
    EXPECT_NE(page.find(escaped), std::string::npos) << page;
    EXPECT_EQ(page.find(test::binary_dir().string()), std::string::npos) << "the page names the build folder";
    const std::string completion = text_of(usr / "share" / "bash-completion" / "completions" / p.program);
    EXPECT_NE(completion.find(p.option), std::string::npos);
    EXPECT_NE(completion.find(std::string(" ") + p.program + "\n"), std::string::npos);
  }
}

// The completion offers a subcommand's options and an option's values.
TEST(Install, TheCompletionOffersSubcommandOptionsAndValues) {
  const fs::path completion = installed() / "share" / "bash-completion" / "completions" / "quor-arc";
  const struct {
    const char* words;
    const char* offered;
  } cases[] = {
      {"quor-arc pa", "pack"},
      {"quor-arc pack --ki", "--kind"},
      {"quor-arc pack --kind pict", "pictures picture-names"},
      {"quor-arc extract --p", "--png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    const test::CommandRun run = test::run_command("bash -c 'source \"" + completion.string() +
                                                   "\"; COMP_WORDS=(" + c.words +
                                                   "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _quor_arc; "
                                                   "echo \"${COMPREPLY[*]}\"'");
    EXPECT_EQ(run.output, std::string(c.offered) + "\n");
  }
}

// A double-clicked _CONFIG.QRX opens the engine: the desktop entry takes a
// file of the MIME type whose pattern is that name.
TEST(Install, TheDesktopEntryOpensTheGameConfigurationsMimeType) {
  const fs::path share = installed() / "share";
  const std::string entry = text_of(share / "applications" / "quor.desktop");
  EXPECT_NE(entry.find("\nExec=quor %f\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nMimeType=application/x-quor-game;\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nIcon=quor\n"), std::string::npos) << entry;
  const std::string mime = text_of(share / "mime" / "packages" / "quor.xml");
  EXPECT_NE(mime.find("<mime-type type=\"application/x-quor-game\">"), std::string::npos) << mime;
  EXPECT_NE(mime.find("<glob pattern=\"_CONFIG.QRX\"/>"), std::string::npos) << mime;
  EXPECT_TRUE(fs::is_regular_file(share / "icons" / "hicolor" / "scalable" / "apps" / "quor.svg"));
}

// The installed tools need nothing of the build tree: the installed
// quor-build makes a game folder that the installed quor-headless plays.
TEST(Install, TheInstalledToolsBuildAndPlayAGame) {
  const fs::path bin = installed() / "bin";
  const fs::path dir = test::fresh_temp_dir("install-game");
  fs::copy(test::source_dir() / "games" / "example", dir / "src", fs::copy_options::recursive);
  fs::rename(dir / "src" / "config.toml", dir / "src" / "game.toml");
  const test::CommandRun build =
      test::run_command("'" + (bin / "quor-build").string() + "' '" + (dir / "src").string() + "' -o '" +
                        (dir / "game").string() + "' 2>&1");
  ASSERT_EQ(build.status, 0) << build.output;
  const test::CommandRun play = test::run_command("'" + (bin / "quor-headless").string() + "' --game '" +
                                                  (dir / "game").string() + "' --frames 60 2>&1");
  EXPECT_EQ(play.status, 0) << play.output;
  EXPECT_NE(play.output.find(", 0 reports"), std::string::npos) << play.output;
}

}  // namespace
}  // namespace quor
