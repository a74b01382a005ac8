// Unicode scripts: UTF-8 sources whose strings stay UTF-8 in the compiled
// file, marked in its header; the decompiler writes them back byte for byte.
#include <gtest/gtest.h>

#include <filesystem>

#include "kit/files.h"
#include "kit/sjis.h"
#include "script/compiler.h"
#include "script/decompiler.h"
#include "script/unicode_text.h"
#include "support/paths.h"
#include "support/process.h"

namespace quor {
namespace {

namespace fs = std::filesystem;

CompiledScript compiled_unicode(std::string_view source) {
  CompileOptions options;
  options.unicode = true;
  CompileResult result = compile_script(source, options);
  EXPECT_TRUE(result.errors.empty()) << result.errors.front().message;
  CompiledScript script;
  EXPECT_EQ(read_compiled_script(result.bytes, script), 0);
  return script;
}

// Every kind of character goes to the compiler form and back unchanged, and
// the form never holds an ASCII byte the text did not have (the compiler
// reads brackets, semicolons and backslashes as syntax).
TEST(UnicodeText, CompilerFormRoundTripsEveryKindOfCharacter) {
  const std::string texts[] = {
      "plain ASCII [W 500] \\",
      "日本語のテキスト「はい」",
      "Привет, мир",                 // Cyrillic has Shift_JIS forms
      "Café crème, naïve, Māori;",  // Latin letters without one are escaped
      "emoji 🌟 and Ελληνικά ñ",
      "\xE0\x80 stray \xFF bytes \xC3",  // not UTF-8: carried byte for byte
      "\xEE\x80\x80 private use",         // its Shift_JIS form would read as an escape
      "ā;ā]ā\\",                          // continuation bytes 0x81-0x9F before syntax
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    const std::string form = compiler_form(text);
    EXPECT_EQ(utf8_from_compiler_form(form), text);
    std::string ascii_in, ascii_out;
    for (std::size_t i = 0; i < text.size(); ++i)
      if (static_cast<unsigned char>(text[i]) < 0x80) ascii_in += text[i];
    for (std::size_t i = 0; i < form.size();) {
      const int length = kit::sjis_char_length(form, i);
      if (length == 1 && static_cast<unsigned char>(form[i]) < 0x80) ascii_out += form[i];
      i += static_cast<std::size_t>(length);
    }
    EXPECT_EQ(ascii_out, ascii_in);
  }
  EXPECT_EQ(compiler_form("はい"), kit::sjis("はい"));  // Japanese stays plain Shift_JIS
}

TEST(UnicodeScript, StringsStayUtf8AndTheHeaderIsMarked) {
  const std::string source = ":début\n>Ēlena\nCafé at night, ā; really\n@BG ночь\n@JMP début\n";
  CompileOptions options;
  options.unicode = true;
  CompileResult result = compile_script("\xEF\xBB\xBF" + source, options);
  ASSERT_TRUE(result.errors.empty());
  EXPECT_EQ(result.bytes[14], 'U');
  EXPECT_EQ(result.bytes[15], '8');
  CompiledScript script;
  ASSERT_EQ(read_compiled_script(result.bytes, script), 0);
  EXPECT_TRUE(script.unicode);
  ASSERT_EQ(script.label_names.size(), 1u);
  EXPECT_EQ(script.label_names[0], "début");
  // Jump targets are upper-cased, ASCII letters only: "é" is not a letter to change.
  for (const char* expected : {"Ēlena", "ночь", "DéBUT", "Café at night, ā; really"})
    EXPECT_NE(std::find(script.strings.begin(), script.strings.end(), expected), script.strings.end()) << expected;
  EXPECT_EQ(find_label(script, "début"), 0);

  // The same source compiled as Shift_JIS (where it converts) keeps the mark clear.
  CompileResult plain = compile_script(kit::sjis(":top\nはい\n"), {});
  EXPECT_EQ(plain.bytes[14], 0);
  EXPECT_EQ(plain.bytes[15], 0);
}

TEST(UnicodeScript, OnlyTheMarkMakesAUnicodeScript) {
  std::vector<std::uint8_t> bytes = compile_script("a\n", {}).bytes;
  for (const auto& [low, high, unicode] : {std::tuple{0, 0, false}, {'U', '8', true}, {'8', 'U', false}, {7, 0, false}}) {
    bytes[14] = static_cast<std::uint8_t>(low);
    bytes[15] = static_cast<std::uint8_t>(high);
    CompiledScript script;
    ASSERT_EQ(read_compiled_script(bytes, script), 0);
    EXPECT_EQ(script.unicode, unicode) << low << "," << high;
    EXPECT_EQ(write_compiled_script(script)[14], unicode ? 'U' : 0);
  }
}

TEST(UnicodeScript, TheDecompilerWritesTheUtf8SourceBack) {
  const std::string sources[] = {
      ":top\n>Ēlena\n\"Café?\" she asked.[~ruby] ā\\\nNext page — «Привет»\n@SELECT\n{\n<Yes, oui\n@GO top\n<Non\n}\n",
      "日本語と English の混在\n@BG 夜\n",
      "bad \xC3 byte\n",
  };
  for (const std::string& source : sources) {
    SCOPED_TRACE(source);
    CompileOptions options;
    options.unicode = true;
    const std::vector<std::uint8_t> bytes = compile_script(source, options).bytes;
    DecompileResult result;
    ASSERT_EQ(decompile_script(bytes, {}, result), 0);
    EXPECT_TRUE(result.unicode);
    EXPECT_TRUE(result.round_trips) << result.source;
    EXPECT_EQ(compile_script(result.source, options).bytes, bytes);
  }
}

TEST(UnicodeScript, QuorcAndQuordcOnTheCommandLine) {
  const fs::path tools = test::binary_dir() / "tools";
  ASSERT_TRUE(fs::exists(tools / "quorc") && fs::exists(tools / "quordc"));
  const fs::path dir = test::fresh_temp_dir("unicode-script-tools");
  const std::string source = ":start\n>Ēlena\nThe stars fall, Māori; «ночь».\n@JMP START\n";
  ASSERT_TRUE(kit::write_file(dir / "e.S", source));

  test::CommandRun refused = test::run_command((tools / "quorc").string() + " --unicode " + (dir / "e.S").string() + " 2>&1");
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.output.find("--encoding utf8"), std::string::npos);

  ASSERT_EQ(test::run_command((tools / "quorc").string() + " --encoding utf8 --unicode " + (dir / "e.S").string()).status, 0);
  CompiledScript script;
  ASSERT_EQ(read_compiled_script(kit::read_file(dir / "e.CMP").value_or(std::vector<std::uint8_t>{}), script), 0);
  EXPECT_TRUE(script.unicode);

  fs::create_directories(dir / "back");
  test::CommandRun r = test::run_command((tools / "quordc").string() + " -o " + (dir / "back").string() + " " +
                                         (dir / "e.CMP").string() + " 2>&1");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("--unicode"), std::string::npos);
  EXPECT_EQ(kit::read_file_as_string(dir / "back" / "e.S"), source);
}

}  // namespace
}  // namespace quor
