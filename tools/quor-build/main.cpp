// quor-build: a game's source folder into a playable game folder, in one
// command.
//
//   quor-build SRC_DIR -o GAME_DIR [--assets DIR]... [-j N]
//   quor-build --check SRC_DIR [--assets DIR]...
//
// SRC_DIR/game.toml is the game configuration with a [build] table
// (tools/authoring/project.h). Errors and warnings go to stderr in the
// compiler's form, a summary to stdout; the exit status is 1 after any error.
#include <CLI/CLI.hpp>

#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "authoring/builder.h"

namespace {

// One line redrawn in place on a terminal; plain lines otherwise.
struct ProgressPrinter {
  const char* verb = "built";
  bool terminal = isatty(STDERR_FILENO) != 0;
  bool drawn = false;

  void operator()(const quor::authoring::BuildProgress& p) {
    if (!terminal) {
      for (const std::string& name : p.finished) std::cerr << verb << " " << name << "\n";
      return;
    }
    constexpr int kWidth = 30;
    const int filled = p.total > 0 ? p.done * kWidth / p.total : kWidth;
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.resize(kWidth, '.');
    const std::string last = p.finished.empty() ? std::string() : p.finished.back();
    std::fprintf(stderr, "\r[%s] %d/%d %-40.40s", bar.c_str(), p.done, p.total, last.c_str());
    drawn = true;
  }
  void end() {
    if (drawn) std::fprintf(stderr, "\r%*s\r", 80, "");
  }
};

std::string megabytes(std::uint64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Builds a game folder from a source folder (game.toml, scripts, pictures, music, sounds)"};
  std::string source_dir, game_dir;
  std::vector<std::string> assets;
  bool check = false;
  int jobs = 0;
  app.add_option("source", source_dir, "Source folder holding game.toml")->required()->check(CLI::ExistingDirectory);
  app.add_option("-o,--output", game_dir, "Game folder to build (made when missing)");
  app.add_flag("--check", check, "Only check the sources: compile, read every picture and sound, check names");
  app.add_option("--assets", assets, "Another folder of sources laid under SRC_DIR (generated pictures, sounds)")
      ->check(CLI::ExistingDirectory);
  app.add_option("-j,--jobs", jobs, "Threads to use (default: one per core)")->check(CLI::Range(1, 256));
  CLI11_PARSE(app, argc, argv);
  if (check == !game_dir.empty()) {
    std::cerr << "quor-build: give either -o GAME_DIR or --check\n";
    return 2;
  }

  quor::authoring::BuildOptions options;
  options.source_dir = source_dir;
  for (const std::string& dir : assets) options.asset_dirs.emplace_back(dir);
  options.game_dir = game_dir;
  options.threads = jobs;
  ProgressPrinter printer;
  if (check) printer.verb = "checked";
  options.progress = [&](const quor::authoring::BuildProgress& p) { printer(p); };

  quor::authoring::BuildSummary summary;
  const bool ran = quor::authoring::run_build(options, summary);
  printer.end();
  for (const std::string& message : summary.messages) std::cerr << message << "\n";
  if (!ran) return 1;
  const char* plural = summary.errors == 1 ? "" : "s";
  if (check)
    std::printf("quor-build: checked %d sources, %.2f s, %d error%s\n", summary.sources, summary.seconds,
                summary.errors, plural);
  else
    std::printf("quor-build: %d sources (%d made), %d files (%d written), %s, %.2f s, %d error%s\n",
                summary.sources, summary.made, summary.files, summary.written, megabytes(summary.bytes).c_str(),
                summary.seconds, summary.errors, plural);
  return summary.errors > 0 ? 1 : 0;
}
