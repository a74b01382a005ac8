/*
 * Takes the engine from its options through start-up, loop and end steps, and reports the outcome
 * as a RunResult. A second copy or a missing configuration leaves before the loop, while a failed
 * second stage has set quit_request, so the loop body never runs but the end steps do.
 */
#include "core/run.h"

#include <exception>
#include <filesystem>
#include <string>

#include "core/frame.h"
#include "core/main_loop.h"
#include "core/start.h"
#include "core/startup.h"
#include "core/window_menu.h"
#include "kit/sjis.h"
#include "player/saves.h"

namespace quor {

void restore_drawables(Engine& e) { rebuild_drawables(e, true); }

RunResult start_engine(Engine& e) {
  start_modules(e);
  if (!e.options.scramble_key.empty()) {
    auto key = parse_scramble_key(e.options.scramble_key);
    if (!key) return RunResult::BadOption;
    e.archives.scramble_key = *key;
  }
  kit::desktop_size(e.kit, e.state.desktop_width, e.state.desktop_height);
  if (e.options.single_instance && !kit::acquire_instance_lock(e.instance_lock, kInstanceLockName))
    return RunResult::SecondInstance;
  e.kit.reporter.enabled = e.options.debug;
  if (first_startup_stage(e) != 0) {
    // run_engine skips the end steps for NoConfig, so the lock has to be given back here.
    kit::release_instance_lock(e.instance_lock);
    return RunResult::NoConfig;
  }
  setup_window(e);
  build_window_menu(e, true);
  second_startup_stage(e);
  // The callback keeps a reference to the engine, which must therefore outlive the kit's use of
  // it. It is set after the second stage, which builds the drawables itself.
  e.kit.on_restore = [&e] { restore_drawables(e); };
  return e.state.quit_request ? RunResult::StartFailed : RunResult::Played;
}

void stop_engine(Engine& e) {
  write_system_save(e);  // the read marks and settings of this run
  if (e.options.debug) kit::write_report_log(e.kit.reporter, e.state.current_dir + "/ERR_LOG.TXT");
  kit::shutdown(e.kit);
  // Released last, so that a second copy waiting on the lock cannot start while the system data is
  // still being written.
  kit::release_instance_lock(e.instance_lock);
}

RunResult run_engine(Engine& e) {
  RunResult result = start_engine(e);
  // Neither result got as far as reading the system save, so the end steps would store settings
  // that were never loaded.
  if (result == RunResult::SecondInstance || result == RunResult::NoConfig) return result;
  e.kit.frames.enabled = e.options.reuse_frames;
  run_main_loop(e);
  stop_engine(e);
  return result;
}

std::string no_config_reason(const Engine& e) {
  // first_startup_stage fills current_dir only after chdir succeeds, which is what tells the two
  // causes apart.
  if (e.state.current_dir.empty()) {  // the game folder could not be entered
    const std::string dir = e.options.game_dir.empty() ? std::string("of the registry's GAME_SET_DIR")
                                                       : std::filesystem::absolute(e.options.game_dir).string();
    return "the game folder " + dir + " cannot be opened";
  }
  return std::string("no ") + kConfigFileName + " in " + e.state.current_dir +
         " (looked for in any letter case; quor-config build makes it)";
}

RunResult run_engine_showing_failures(Engine& e) {
  std::string message;
  try {
    return run_engine(e);
  } catch (const std::exception& error) {
    message = error.what();
  } catch (...) {
    message = "unknown error";  // nothing to say, but an empty box would say less
  }
  // The title is still empty when the exception came before the configuration was read.
  const std::string title = e.state.game_title.empty() ? "quor" : kit::sjis_to_utf8(e.state.game_title);
  kit::show_fatal_error(e.kit, title, message);
  return RunResult::Failed;
}

}  // namespace quor
