// quor-build: a game's source folder into a playable game folder, in one
// command.
//
//   quor-build SRC_DIR -o GAME_DIR [--assets DIR]... [-j N]
//   quor-build --check SRC_DIR [--assets DIR]...
//   quor-build SRC_DIR -o GAME_DIR --watch [--run]
//
// --watch builds again whenever a source changes (checked twice a second)
// until interrupted; with --run it starts the engine on the game after each
// build without errors, at the script last edited, ending the one it started
// before.
//
// SRC_DIR/game.toml is the game configuration with a [build] table
// (tools/authoring/project.h); a quor.toml beside it (a translated game's
// language file) is shipped too, and in the Western text mode makes the
// scripts Unicode scripts. Errors and warnings go to stderr in the
// compiler's form, a summary to stdout; the exit status is 1 after any error.
#include <CLI/CLI.hpp>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <thread>

#include "authoring/builder.h"
#include "authoring/watch.h"

extern char** environ;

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

volatile std::sig_atomic_t interrupted = 0;
void on_interrupt(int) { interrupted = 1; }

// The engine program: beside this one (installed), one folder up (a build
// tree's tools/), or else whatever "quor" the PATH finds.
std::string engine_program() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "quor";
  for (const std::filesystem::path& candidate : {self.parent_path() / "quor", self.parent_path().parent_path() / "quor"}) {
    std::error_code missing;
    if (std::filesystem::is_regular_file(candidate, missing)) return candidate.string();
  }
  return "quor";
}

// The engine this program started, ended and waited for.
void stop_engine(pid_t& engine) {
  if (engine <= 0) return;
  kill(engine, SIGTERM);
  int status = 0;
  waitpid(engine, &status, 0);
  engine = 0;
}

pid_t start_engine(const std::string& game_dir, const std::string& script) {
  std::vector<std::string> words = {engine_program(), game_dir};
  if (!script.empty()) words.insert(words.end(), {"--script", script});
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
    std::cerr << "quor-build: cannot start " << words[0] << "\n";
    return 0;
  }
  std::cerr << "quor-build: playing " << game_dir << (script.empty() ? "" : " from " + script) << "\n";
  return pid;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Builds a game folder from a source folder (game.toml, quor.toml, scripts, pictures, music, sounds)"};
  std::string source_dir, game_dir;
  std::vector<std::string> assets;
  bool check = false, watch = false, run = false;
  int jobs = 0;
  app.add_option("source", source_dir, "Source folder holding game.toml")->required()->check(CLI::ExistingDirectory);
  app.add_option("-o,--output", game_dir, "Game folder to build (made when missing)");
  app.add_flag("--check", check, "Only check the sources: compile, read every picture and sound, check names");
  app.add_option("--assets", assets, "Another folder of sources laid under SRC_DIR (generated pictures, sounds)")
      ->check(CLI::ExistingDirectory);
  app.add_option("-j,--jobs", jobs, "Threads to use (default: one per core)")->check(CLI::Range(1, 256));
  app.add_flag("--watch", watch, "Build again whenever a source changes, until interrupted");
  app.add_flag("--run", run, "With --watch: play the game after each build, at the script last edited");
  CLI11_PARSE(app, argc, argv);
  if (check == !game_dir.empty()) {
    std::cerr << "quor-build: give either -o GAME_DIR or --check\n";
    return 2;
  }
  if ((watch && check) || (run && !watch)) {
    std::cerr << "quor-build: --watch needs -o GAME_DIR, and --run needs --watch\n";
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

  auto build_once = [&]() -> int {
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
    std::fflush(stdout);
    return summary.errors > 0 ? 1 : 0;
  };
  if (!watch) return build_once();

  std::signal(SIGINT, on_interrupt);
  std::signal(SIGTERM, on_interrupt);
  std::vector<std::filesystem::path> roots = {source_dir};
  roots.insert(roots.end(), options.asset_dirs.begin(), options.asset_dirs.end());
  quor::authoring::SourceSnapshot seen = quor::authoring::snapshot_sources(roots, game_dir);
  pid_t engine = 0;
  std::string script;
  if (build_once() == 0 && run) engine = start_engine(game_dir, script);
  while (!interrupted) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    quor::authoring::SourceSnapshot now = quor::authoring::snapshot_sources(roots, game_dir);
    const auto changed = quor::authoring::changed_sources(seen, now);
    if (changed.empty()) continue;
    seen = std::move(now);
    if (const std::string edited = quor::authoring::edited_script(changed); !edited.empty()) script = edited;
    if (build_once() == 0 && run) {
      stop_engine(engine);
      engine = start_engine(game_dir, script);
    }
  }
  stop_engine(engine);
  return 0;
}
