// The decompiler: every source it writes compiles to the bytes it read, and
// where no source can, it says so on the line.
#include <gtest/gtest.h>

#include <filesystem>

#include "kit/files.h"
#include "script/compile_fixtures.h"
#include "script/decompiler.h"
#include "support/paths.h"

namespace quor {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Decompiles `bytes` and compiles the result again with the same options.
DecompileResult round_trip(const Bytes& bytes, const CompileOptions& options = {}) {
  DecompileResult result;
  EXPECT_EQ(decompile_script(bytes, {options.global_defines}, result), 0);
  CompileOptions again = options;
  again.no_wait = result.no_wait;
  EXPECT_EQ(result.round_trips, compile_script(result.source, again).bytes == bytes);
  return result;
}

TEST(DecompileRoundTrip, TheCorpus) {
  for (const auto& fixture : test::load_script_fixtures()) {
    SCOPED_TRACE(fixture.name);
    DecompileResult result = round_trip(fixture.expected, fixture.options);
    EXPECT_EQ(result.no_wait, fixture.options.no_wait);
    if (fixture.name == "defines") {
      // "アキラ and #HERO" (the second #HERO was left by the compile) and
      // "#HERO" (made by #CHAIN): compiling the decompiled lines would
      // replace the name.
      ASSERT_EQ(result.notes.size(), 2u);
      EXPECT_EQ(result.notes[0].line, 1);
      EXPECT_EQ(result.notes[1].line, 3);
      EXPECT_FALSE(result.round_trips);
      EXPECT_NE(result.source.find("#HERO//quordc: "), std::string::npos);
    } else {
      EXPECT_TRUE(result.round_trips) << result.source;
      EXPECT_TRUE(result.notes.empty()) << result.notes.front().text;
    }
  }
}

// Sources whose compiled bytes need care to be written back.
TEST(DecompileRoundTrip, ConstructsThatNeedCare) {
  const char* sources[] = {
      // Page waits: explicit ones, continuation marks, empty message lines.
      "abc\\\n\\\nx￥\n￥\ny\n\n\\\n=\nz\n",
      // A message before SELECT loses its wait; before SWITCH it keeps it.
      "a\n@SELECT V3\n{\n<(V1=1)(x)\n<(V0=V0)(y)\n}\nb\n@SWITCH\n{\n<\n}\n",
      // Rule marks and section headers spelled inside other lines.
      " #RULE_ETC\n #RULE x\n",
      "#RULE_SPR\nA\n#rule_spr\n#RULE_BG\n",
      "#RULE y\n:top\n@GO top\n\n#RULE_VIEWER\n\nv1\n",
      "text\n#RULE_ETC\nentry\n",
      // Blocks, loops and same-line forms.
      "@LOOP\n{\n@IF V1 @IF V2 @JMP x\n@IF V3 !V4=$FFFFFFF0\n@LOOP )\n{\n@BREAK\n}\n}\n@ELSE\n{\n}\n",
      // Errors leave records that still come back.
      ":a\n:A\n}\n@foo\tbar\n{\n@BG \n}\n{\n{\n{\n{\n{\n{\n{\n{\n{\n",
      // Commands with defaults, empty and odd parameters.
      "@SPR a,,b,3\n@SPR ,\n@SPR\n@BRING 1,FAST\n@BRING \n@OBJ 1,2,3, X,V5\n@OBJ ,,\n@FACE \n@FACE ,7\n"
      "@OVR off,3\n@OBJ_LOAD 3,off\n@OBJ_SET 1, V2\n@OBJ_ANIM 2,pri\n@WATCH on\n@WATCH 3,L2\n@OBJECT clr\n"
      "@UNTIL SE\n@MASK\n@WEB Page\n@SCROLL ,1\n@UPDATE 300\n@CLRS 0\n@CV \n@BG x,129\n@SELECT\n{\n}\n",
      "@GRA a\n@BGKEEP b,0\n@CLRB\n@SE s\n@SELOOP s\n@SEOFF\n@XFADE x\n@MUSIC -3\n@CHAIN c\n@CALL c:l\n"
      "@END\n@RETURN\n@STOP\n@SHAKE 1,2,3\n@WIN_OPEN\n@WIN_CLOSE\n@SLEEP 100\n@UNTIL\n@GAMEINIT\n@TITLE t\n"
      "@SAVECTRL 1\n@MAP\n@DBG_MODE 1\n@GAMECLR\n@EXITGAME\n@LOAD\n@WHIPPER 1\n@SETNAME\n@CONFIG\n@VIEWER 1\n"
      "@OBJ_DEL o\n@ANIM a\n@MAINTENANCE 2\n@MAKE_MASK 3\n@TW_SET\n@VSYNC\n@SPECIAL 1\n@ROLLMODE 1,2,3\n"
      "@GRA_ENTRY g\n@GAME\n@IN_SPR 1,2,3\n@OUT_SPR 1,2,3,4\n@MOV_SPR 1,2,3\n@CLICK\n@CLS\n@POS_SPR 1,2,3\n"
      "@MFADE 10,r\n@CLICKMAP m\n{\n<a\n}\n",
      // Expressions: every bank, literal forms, operators.
      "!V1=B2+F3-E4*D5/R6%S7\n!L8=G9 [ Q10 ]\n!V1=-300&&V2<>70000||V3<=V4\n>$2\n>＄３\n>話者\n>\n",
  };
  for (const char* utf8 : sources) {
    SCOPED_TRACE(utf8);
    CompileResult compiled = compile_script(test::sjis_text(utf8), {});
    DecompileResult result = round_trip(compiled.bytes);
    EXPECT_TRUE(result.round_trips) << result.source;
    // Notes appear only where a compile error left a no-op.
    for (const auto& note : result.notes) EXPECT_NE(note.text.find("no-op"), std::string::npos) << note.text;
  }
}

TEST(DecompileRoundTrip, TheNoWaitSwitchIsRecognised) {
  CompileOptions no_wait;
  no_wait.no_wait = true;
  CompileResult compiled = compile_script("a\nb\\\n\\\n", no_wait);
  DecompileResult result = round_trip(compiled.bytes, no_wait);
  EXPECT_TRUE(result.no_wait);
  EXPECT_TRUE(result.round_trips);
}

// A compiled script assembled by hand: records (with their line numbers) and
// strings.
Bytes assemble(int line_count, const std::vector<Bytes>& records, std::vector<std::string> strings) {
  CompiledScript script;
  for (const Bytes& r : records) script.code.insert(script.code.end(), r.begin(), r.end());
  script.code.push_back(0);
  script.strings = std::move(strings);
  script.source_line_count = line_count;
  return write_compiled_script(script);
}

TEST(DecompileRoundTrip, BytesNoSourceGivesAreNotedOnTheirLine) {
  const Bytes end_at_2 = {0x02, 0x00, 0x01, 0x1f};
  struct Case {
    const char* why;
    Bytes bytes;
    int line;
  };
  const Case cases[] = {
      {"message text ending in a backslash, then its wait on a busy line",
       assemble(2, {{0, 0, 3, 1, 0, 0}, {1, 0, 1, 4}, {1, 0, 1, 0x20}, end_at_2}, {"ab\\"}), 0},
      {"literal not in its smallest form",
       assemble(2, {{0, 0, 5, 6, 0xec, 0x05, 0x00, 0xff}, end_at_2}, {}), 0},
      {"bitwise operator", assemble(2, {{1, 0, 5, 6, 0x00, 0x01, 0xf2, 0xff}, end_at_2}, {}), 1},
      {"random operand of range 0", assemble(2, {{1, 0, 4, 6, 0xd7, 0x3c, 0xff}, end_at_2}, {}), 1},
      {"kind never written", assemble(2, {{0, 0, 1, 11}, end_at_2}, {}), 0},
      {"string index outside the table", assemble(2, {{0, 0, 3, 1, 9, 0}, end_at_2}, {}), 0},
      {"two statements on one line", assemble(2, {{0, 0, 1, 0x20}, {0, 0, 1, 0x20}, end_at_2}, {}), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    DecompileResult result = round_trip(c.bytes);
    EXPECT_FALSE(result.round_trips);
    ASSERT_FALSE(result.notes.empty());
    EXPECT_EQ(result.notes[0].line, c.line);
    // The note rides on its line as a comment the compiler cuts.
    std::size_t start = 0;
    for (int i = 0; i < c.line; ++i) start = result.source.find('\n', start) + 1;
    std::string line = result.source.substr(start, result.source.find('\n', start) - start);
    EXPECT_NE(line.find("quordc: " + result.notes[0].text), std::string::npos) << line;
  }
}

TEST(DecompileRoundTrip, MalformedInputIsRefused) {
  Bytes good = compile_script("abc\n", {}).bytes;
  DecompileResult result;
  for (std::size_t size : {std::size_t{0}, std::size_t{15}, good.size() - 1}) {
    Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size));
    EXPECT_EQ(decompile_script(cut, {}, result), -1) << size;
  }
}

// Compiled scripts are outside data: every single-byte change to the corpus
// is refused or read within bounds, and what is read decompiles to a source
// whose round-trip flag tells the truth.
TEST(DecompileRoundTrip, DamagedScriptsAreReadSafely) {
  int refused = 0;
  int read = 0;
  for (const auto& fixture : test::load_script_fixtures()) {
    for (std::size_t at = 0; at < fixture.expected.size(); ++at) {
      for (std::uint8_t value : {0x00, 0x01, 0x7f, 0x80, 0xff}) {
        Bytes damaged = fixture.expected;
        damaged[at] = value;
        DecompileResult result;
        if (decompile_script(damaged, {}, result) != 0) {
          ++refused;
          continue;
        }
        ++read;
        CompileOptions again;
        again.no_wait = result.no_wait;
        ASSERT_EQ(result.round_trips, compile_script(result.source, again).bytes == damaged)
            << fixture.name << " byte " << at << " = " << int(value);
      }
    }
  }
  EXPECT_GT(refused, 0);
  EXPECT_GT(read, 0);
}

// Text of a demo source as Shift_JIS: sources may be kept in UTF-8 (compiled
// with --encoding utf8) or in Shift_JIS, which is almost never valid UTF-8.
std::string demo_source(const std::filesystem::path& path) {
  const std::string bytes = kit::read_file_as_string(path).value_or("");
  std::vector<EncodingError> errors;
  return source_from_utf8(bytes, errors).value_or(bytes);
}

// The scripts of the demo game, wherever its recipe keeps them, come back
// byte for byte (compiled with the game's "_DEF" when it has one).
TEST(DecompileRoundTrip, TheDemoGameScripts) {
  namespace fs = std::filesystem;
  std::vector<fs::path> sources;
  for (const auto& entry : fs::recursive_directory_iterator(test::source_dir() / "games" / "demo")) {
    std::string ext = entry.path().extension().string();
    if (entry.is_regular_file() && (ext == ".S" || ext == ".s")) sources.push_back(entry.path());
  }
  if (sources.empty()) GTEST_SKIP() << "the demo game has no script sources yet";
  CompileOptions options;
  for (const auto& path : sources) {
    std::string stem = path.stem().string();
    if (stem == "_DEF" || stem == "_def") options.global_defines = read_global_defines(demo_source(path));
  }
  for (const auto& path : sources) {
    SCOPED_TRACE(path.filename().string());
    CompileResult compiled = compile_script(demo_source(path), options);
    DecompileResult result = round_trip(compiled.bytes, options);
    EXPECT_TRUE(result.round_trips) << result.source;
  }
}

}  // namespace
}  // namespace quor
