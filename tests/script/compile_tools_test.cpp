// quorc and quordc as a game author runs them: the script list, output names,
// the error lines and the exit status; decompiling loose scripts and a
// scripts archive.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "kit/files.h"
#include "resources/archive_pack.h"
#include "resources/config.h"
#include "script/compile_fixtures.h"
#include "support/paths.h"
#include "support/process.h"

namespace quor {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Runs a tool of the build; the output holds stdout and stderr.
test::CommandRun run(const std::string& tool, const std::string& arguments) {
  fs::path program = test::binary_dir() / "tools" / tool;
  return test::run_command(program.string() + " " + arguments + " 2>&1");
}

// ASSERT_TRUE needs a function returning void, and on failure it leaves only this helper: the
// failure is recorded, but the calling test goes on.
void write(const fs::path& path, std::string_view bytes) { ASSERT_TRUE(kit::write_file(path, bytes)) << path; }

// Base of the tool tests. SetUp runs before each test on a new object; a missing tool is a fatal
// failure there, so googletest skips the test body.
class ToolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"quorc", "quordc"}) {
      ASSERT_TRUE(fs::exists(test::binary_dir() / "tools" / tool)) << tool << " is missing; the test program depends on it";
    }
    dir = test::fresh_temp_dir("script-tools");
  }
  fs::path dir;
};

TEST_F(ToolsTest, QuorcCompilesAFolderWithItsGlobalDefines) {
  // #WHO is defined here and nowhere else, so a.S can match the plain "@BG mina" below only if
  // quorc applied this file to the other scripts of the folder. _DEF.S is also compiled as a
  // script of its own.
  write(dir / "_DEF.S", "; global defines\n#WHO\tmina\n");
  write(dir / "a.S", "@BG #WHO\n");
  // The lower-case extension must be picked up too, and its output still ends in .CMP.
  write(dir / "b.s", "text\n");
  write(dir / "notes.txt", "not a script\n");
  test::CommandRun r = run("quorc", dir.string());
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, "");
  EXPECT_EQ(kit::read_file(dir / "a.CMP"), compile_script("@BG mina\n", {}).bytes);
  EXPECT_TRUE(fs::exists(dir / "b.CMP"));
  EXPECT_TRUE(fs::exists(dir / "_DEF.CMP"));
  EXPECT_FALSE(fs::exists(dir / "notes.CMP"));
}

TEST_F(ToolsTest, QuorcReportsErrorsInUtf8AndStillWrites) {
  // Labels match without regard to case, so ":A" repeats ":a". Lines in messages count from 0,
  // which makes the third line (2).
  write(dir / "bad.S", "ok\n" + test::sjis_text(":a\n:A\n"));
  fs::create_directories(dir / "out");
  test::CommandRun r = run("quorc", "-o " + (dir / "out").string() + " " + (dir / "bad.S").string());
  EXPECT_EQ(r.status, 1);
  // The source went in as Shift_JIS while this literal is UTF-8, so a match shows that the message
  // was converted for output.
  EXPECT_EQ(r.output, (dir / "bad.S").string() + "(2):(COMPILE) 重複定義A\n");
  EXPECT_TRUE(fs::exists(dir / "out" / "bad.CMP"));
}

// A warning is printed in the error's form and leaves the exit status at 0.
TEST_F(ToolsTest, QuorcPrintsWarningsWithTheirLineAndStillSucceeds) {
  // The block has no option line, which draws the warning; @SELECT is the second line, hence (1).
  // The literal is written as UTF-8, so the run needs --encoding utf8.
  write(dir / "menu.S", "どこへ？\n@SELECT\n{\n}\n");
  test::CommandRun r = run("quorc", "--encoding utf8 " + (dir / "menu.S").string());
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, (dir / "menu.S").string() + "(1):(WARNING) 選択肢が一つもない: @SELECT\n");
  EXPECT_TRUE(fs::exists(dir / "menu.CMP"));
}

TEST_F(ToolsTest, QuorcConvertsUtf8SourcesAndNamesCharactersWithNoShiftJisForm) {
  write(dir / "u.S", "こんにちは\n");
  EXPECT_EQ(run("quorc", "--encoding utf8 " + (dir / "u.S").string()).status, 0);
  // The expected bytes come from compiling the Shift_JIS text directly, so the switch must change
  // the encoding and nothing else.
  EXPECT_EQ(kit::read_file(dir / "u.CMP"), compile_script(test::sjis_text("こんにちは\n"), {}).bytes);

  // C3 A9 is U+00E9 in UTF-8. Unlike a compile error, which still leaves a .CMP file, a character
  // that cannot be converted stops the output of this script.
  write(dir / "e.S", "fine\ncaf\xC3\xA9\n");
  test::CommandRun r = run("quorc", "--encoding utf8 " + (dir / "e.S").string());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, (dir / "e.S").string() + "(1):(ENCODING) no Shift_JIS form for \"\xC3\xA9\" (U+00E9)\n");
  EXPECT_FALSE(fs::exists(dir / "e.CMP"));
}

// The page-wait switch comes from the game configuration (its byte 524) or
// from --no-wait; either one turns the waits off.
TEST_F(ToolsTest, QuorcTakesTheNoWaitSwitchFromTheGameConfiguration) {
  const std::string source = "first\nsecond\n";
  write(dir / "m.S", source);
  // Value-initialised to zeros, so wait.QRX has byte 524 clear and the second file differs from it
  // in that byte alone.
  std::array<std::uint8_t, kConfigSize> config{};
  ASSERT_TRUE(kit::write_file(dir / "wait.QRX", config));
  config[524] = 1;
  ASSERT_TRUE(kit::write_file(dir / "no-wait.QRX", config));
  CompileOptions no_wait;
  no_wait.no_wait = true;
  const Bytes with_waits = compile_script(source, {}).bytes, without_waits = compile_script(source, no_wait).bytes;
  // If both compiles gave the same bytes, the cases below could not tell which setting quorc used.
  ASSERT_NE(with_waits, without_waits);
  struct Case {
    std::string options;
    // A reference to one of the two byte strings above, which must outlive the table.
    const Bytes& expected;
  } cases[] = {
      {"--config " + (dir / "no-wait.QRX").string(), without_waits},
      {"--config " + (dir / "wait.QRX").string(), with_waits},
      {"--no-wait --config " + (dir / "wait.QRX").string(), without_waits},
      {"--no-wait", without_waits},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    // Removes the output of the previous case; otherwise a run that wrote nothing could pass on a
    // leftover file.
    fs::remove(dir / "m.CMP");
    test::CommandRun r = run("quorc", c.options + " " + (dir / "m.S").string());
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(kit::read_file(dir / "m.CMP"), c.expected);
  }
  // A configuration that cannot be read stops before anything is compiled.
  fs::remove(dir / "m.CMP");
  // The script itself is valid, so the missing output can be put down to the configuration, whose
  // name must appear in the message.
  test::CommandRun r = run("quorc", "--config " + (dir / "none.QRX").string() + " " + (dir / "m.S").string());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("none.QRX"), std::string::npos) << r.output;
  EXPECT_FALSE(fs::exists(dir / "m.CMP"));
}

TEST_F(ToolsTest, QuordcWritesSourcesThatCompileToTheSameBytes) {
  // Mixes a label, a command with parameters, a speaker, a message and a choice block with a jump
  // back to the label, so that text, numbers and label references all have to survive the round
  // trip.
  std::string source = test::sjis_text(":top\n@BG 背景,500\n>＄１\nこんにちは\n@SELECT\n{\n<はい\n@GO top\n}\n");
  write(dir / "s.S", source);
  ASSERT_EQ(run("quorc", (dir / "s.S").string()).status, 0);
  fs::create_directories(dir / "back");
  test::CommandRun r = run("quordc", "-o " + (dir / "back").string() + " " + (dir / "s.CMP").string());
  EXPECT_EQ(r.status, 0) << r.output;
  const auto decompiled = kit::read_file_as_string(dir / "back" / "s.S");
  EXPECT_EQ(compile_script(decompiled.value_or(""), {}).bytes, kit::read_file(dir / "s.CMP"));

  // The "utf8" folder is not created beforehand, so quordc has to make it. The search below uses
  // the UTF-8 bytes of this file's literal, which the Shift_JIS output would not contain.
  r = run("quordc", "--encoding utf8 -o " + (dir / "utf8").string() + " " + (dir / "s.CMP").string());
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(kit::read_file_as_string(dir / "utf8" / "s.S").value_or("").find("こんにちは"), std::string::npos);
}

TEST_F(ToolsTest, QuordcReadsAScriptsArchive) {
  // The archive is packed here with the default key and read without --key, so quordc must fall
  // back to that key. Entry names carry no extension; quordc adds ".S" to form the file names.
  std::vector<PackEntry> entries = {{"_START", compile_script("@JMP MAIN\n", {}).bytes},
                                    {"MAIN", compile_script(test::sjis_text("はじめ\n@END\n"), {}).bytes}};
  Bytes archive;
  std::string error;
  ASSERT_TRUE(pack_archive(ArchiveKind::Scripts, entries, default_scramble_key(), archive, error)) << error;
  ASSERT_TRUE(kit::write_file(dir / "qx_scr.qrx", archive));
  test::CommandRun r = run("quordc", "-o " + (dir / "src").string() + " " + (dir / "qx_scr.qrx").string());
  EXPECT_EQ(r.status, 0) << r.output;
  for (const auto& entry : entries) {
    const auto source = kit::read_file_as_string(dir / "src" / (entry.name + ".S"));
    EXPECT_EQ(compile_script(source.value_or(""), {}).bytes, entry.data) << entry.name;
  }
  // With another key the entries do not descramble into scripts.
  r = run("quordc", "--key ABCDEFGHIJKLMNOP -o " + (dir / "src2").string() + " " + (dir / "qx_scr.qrx").string());
  EXPECT_EQ(r.status, 1);
}

TEST_F(ToolsTest, MissingInputsFail) {
  EXPECT_EQ(run("quorc", (dir / "none.S").string()).status, 1);
  EXPECT_EQ(run("quordc", (dir / "none.CMP").string()).status, 1);
  // Four bytes are fewer than the 16-byte header, so this file exists but is no compiled script,
  // unlike the two missing inputs above.
  write(dir / "junk.CMP", "junk");
  EXPECT_EQ(run("quordc", (dir / "junk.CMP").string()).status, 1);
}

}  // namespace
}  // namespace quor
