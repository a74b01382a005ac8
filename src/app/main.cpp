// quor: plays the game in the current directory (or the folder given).
#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <filesystem>

#include "core/engine.h"
#include "core/run.h"
#include "kit/backend.h"
#include "kit/sjis.h"

namespace {

constexpr const char* kVersion = "0.1.0";

int play(const quor::EngineOptions& options) {
  quor::kit::Kit kit;
  kit.platform = quor::kit::make_sdl_platform();
  quor::Engine engine(kit);
  engine.options = options;
  quor::RunResult result = quor::run_engine_showing_failures(engine);
  // A missing configuration ends silently, as a player expects of a game
  // started from its folder; with --debug the reason is printed.
  if (result == quor::RunResult::NoConfig && options.debug)
    std::fprintf(stderr, "quor: %s\n", quor::no_config_reason(engine).c_str());
  if (result == quor::RunResult::BadOption) {
    std::fprintf(stderr, "quor: --key must be 16 printable ASCII characters\n");
    return 2;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"quor: plays a script-driven visual-novel game.\n"
               "With no folder it plays the game in the current directory."};
  quor::EngineOptions options;
  app.add_option("game", options.game_dir,
                 "game folder (holds _CONFIG.QRX and the archives), or its _CONFIG.QRX");
  app.add_flag("--debug", options.debug, "print error reports and write ERR_LOG.TXT at the end");
  app.add_option("--registry", options.registry_path, "registry file (INI) to read instead of the default");
  app.add_option("--key", options.scramble_key, "key of the scripts archive (16 ASCII characters)");
  app.add_option("--scale-filter", options.scale_filter,
                 "how the picture is magnified: linear (smooth, the default), nearest (sharp pixels) or integer "
                 "(sharp, the largest whole multiple that fits, black bars around it); also SCALE_FILTER in the "
                 "registry")
      ->check(CLI::IsMember({"linear", "nearest", "integer"}));
  app.add_option("--save-dir", options.save_dir,
                 "folder of the saved games (default: \"save\" in the game folder, or the user's data folder "
                 "when the game folder is read-only)");
  std::string script;
  app.add_option("--script", script, "the script to start at instead of _start (to try one while writing it)");
  app.set_version_flag("--version", kVersion);
  CLI11_PARSE(app, argc, argv);
  options.start_script = quor::kit::utf8_to_sjis(script).value_or("");
  // A file manager opens a game by its configuration file: the game is its folder.
  std::error_code ec;
  if (!options.game_dir.empty() && std::filesystem::is_regular_file(options.game_dir, ec))
    options.game_dir = std::filesystem::path(options.game_dir).parent_path().string();
  // The engine moves into the game folder: a save folder named from where
  // the program was started is made absolute first.
  if (!options.save_dir.empty()) options.save_dir = std::filesystem::absolute(options.save_dir).string();
  // A failure during the run is shown by the run itself; this is the last
  // resort for one before it (the kit could not even be made).
  try {
    return play(options);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "quor: %s\n", error.what());
  }
  return 0;
}
