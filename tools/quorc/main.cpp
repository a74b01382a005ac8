// quorc: compiles script sources into compiled scripts.
//
//   quorc [-o OUTDIR] [--def PATH] [--config _CONFIG.QRX] [--no-wait] [--encoding sjis|utf8 [--unicode]] FILE.S|FOLDER...
//
// The script list is every file given and every ".S" file (any letter case)
// directly inside a folder given, folders in name order. The global defines
// come from --def, or else from the first listed script named "_DEF". Each
// compiled script is written next to its source, or into OUTDIR, named by
// replacing the last character of the source name with "CMP". The page waits
// after message lines are left out with --no-wait or when the game
// configuration given with --config turns them off. Errors are
// printed as SOURCE(LINE):(COMPILE) MESSAGE; the output is still written, and
// the exit status is 1 when any error was reported. Warnings, printed as
// SOURCE(LINE):(WARNING) MESSAGE, leave the exit status alone. With
// --unicode (UTF-8 sources only) the strings stay UTF-8 and the compiled
// files are marked as Unicode scripts, for games in the Western text mode.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "authoring/sources.h"
#include "kit/files.h"
#include "kit/sjis.h"
#include "resources/config.h"
#include "script/compiler.h"
#include "script/unicode_text.h"

namespace fs = std::filesystem;

namespace {

bool has_source_extension(const fs::path& path) {
  std::string ext = path.extension().string();
  return ext == ".S" || ext == ".s";
}

// The script list: files as given, folders expanded to their ".S" files.
std::optional<std::vector<fs::path>> collect_scripts(const std::vector<std::string>& inputs) {
  std::vector<fs::path> scripts;
  for (const auto& input : inputs) {
    std::error_code ec;
    if (fs::is_directory(input, ec)) {
      std::vector<fs::path> found;
      for (const auto& entry : fs::directory_iterator(input, ec)) {
        if (entry.is_regular_file() && has_source_extension(entry.path())) found.push_back(entry.path());
      }
      std::sort(found.begin(), found.end());
      scripts.insert(scripts.end(), found.begin(), found.end());
    } else if (fs::is_regular_file(input, ec)) {
      scripts.emplace_back(input);
    } else {
      std::cerr << "quorc: " << input << ": no such file or folder\n";
      return std::nullopt;
    }
  }
  return scripts;
}

bool is_def_script(const fs::path& path) {
  return quor::kit::sjis_upper(path.stem().string()) == "_DEF";
}

enum class SourceText { sjis, utf8, unicode };

// A source file as Shift_JIS text (as UTF-8 for a Unicode script); encoding
// errors are printed.
std::optional<std::string> load_source(const fs::path& path, SourceText kind) {
  auto bytes = quor::kit::read_file_as_string(path);
  if (!bytes) {
    std::cerr << "quorc: " << path.string() << ": cannot read\n";
    return std::nullopt;
  }
  if (kind != SourceText::utf8) return bytes;
  std::vector<std::string> encoding_errors;
  auto text = quor::authoring::script_source_text(path.string(), *bytes, true, encoding_errors);
  for (const std::string& line : encoding_errors) std::cerr << line << "\n";
  return text;
}

fs::path output_path(const fs::path& source, const std::string& out_dir) {
  fs::path compiled = quor::compiled_path_for(source.string());
  return out_dir.empty() ? compiled : fs::path(out_dir) / compiled.filename();
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Compiles script sources (.S) into compiled scripts (.CMP)"};
  std::string out_dir;
  std::string def_path;
  std::string config_path;
  bool no_wait = false;
  std::string encoding = "sjis";
  std::vector<std::string> inputs;
  app.add_option("-o,--output", out_dir, "Folder for the compiled scripts (default: beside each source)");
  app.add_option("--def", def_path, "The global define script (default: a listed script named _DEF)");
  app.add_option("--config", config_path, "The game configuration (_CONFIG.QRX) whose switch turns page waits off");
  app.add_flag("--no-wait", no_wait, "No page wait after message lines");
  bool unicode = false;
  app.add_option("--encoding", encoding, "Encoding of the sources")->check(CLI::IsMember({"sjis", "utf8"}));
  app.add_flag("--unicode", unicode, "Keep the strings UTF-8 (a Unicode script; needs --encoding utf8)");
  app.add_option("inputs", inputs, "Source files and folders of sources")->required();
  CLI11_PARSE(app, argc, argv);
  if (unicode && encoding != "utf8") {
    std::cerr << "quorc: --unicode needs --encoding utf8\n";
    return 2;
  }
  const SourceText kind = unicode ? SourceText::unicode : encoding == "utf8" ? SourceText::utf8 : SourceText::sjis;
  // Compile messages quote the compiler form of a Unicode source.
  auto shown_text = [unicode](const std::string& message) {
    return unicode ? quor::utf8_from_compiler_form(message) : quor::kit::sjis_to_utf8(message);
  };

  auto scripts = collect_scripts(inputs);
  if (!scripts) return 1;
  bool failed = false;

  quor::CompileOptions options;
  options.no_wait = no_wait;
  options.unicode = unicode;
  if (!config_path.empty()) {
    quor::GameConfig config;
    if (!quor::load_game_config(config_path, config)) {
      std::cerr << "quorc: " << config_path << ": cannot read the game configuration\n";
      return 1;
    }
    options.no_wait = options.no_wait || config.no_auto_wait;
  }
  std::optional<fs::path> def_file;
  if (!def_path.empty()) {
    def_file = def_path;
  } else if (auto it = std::find_if(scripts->begin(), scripts->end(), is_def_script); it != scripts->end()) {
    def_file = *it;
  }
  if (def_file) {
    if (auto text = load_source(*def_file, kind)) {
      if (unicode && text->starts_with("\xEF\xBB\xBF")) text->erase(0, 3);
      options.global_defines = quor::read_global_defines(unicode ? quor::compiler_form(*text) : *text);
    } else {
      failed = true;
    }
  }

  if (!out_dir.empty()) {
    std::error_code ec;
    fs::create_directories(out_dir, ec);
  }
  for (const auto& source_path : *scripts) {
    auto source = load_source(source_path, kind);
    if (!source) {
      failed = true;
      continue;
    }
    quor::CompileResult result = quor::compile_script(*source, options);
    for (const auto& error : result.errors) {
      quor::CompileError shown{error.line, shown_text(error.message)};
      std::cerr << quor::format_compile_error(source_path.string(), shown) << "\n";
    }
    for (const auto& warning : result.warnings) {
      quor::CompileError shown{warning.line, shown_text(warning.message)};
      std::cerr << quor::format_compile_warning(source_path.string(), shown) << "\n";
    }
    failed = failed || !result.errors.empty();
    if (!result.writable) {
      std::cerr << "quorc: " << source_path.string() << ": too large for the compiled format; not written\n";
      continue;
    }
    fs::path target = output_path(source_path, out_dir);
    if (!quor::kit::write_file(target, result.bytes)) {
      std::cerr << "quorc: " << target.string() << ": cannot write\n";
      failed = true;
    }
  }
  return failed ? 1 : 0;
}
