#pragma once
// The engine's entry sequence: refuse a second copy, read the configuration,
// set up the window, run the second start-up stage and the frame loop, then
// store the system data and shut the kit down.
#include <string>

#include "core/engine.h"

namespace quor {

enum class RunResult {
  Played,          // the loop ran until quit or the window closed
  SecondInstance,  // another engine process holds the instance lock
  NoConfig,        // "_CONFIG.QRX" could not be opened
  StartFailed,     // the second stage could not start the game
  BadOption,       // an option given by whoever started the engine is not valid
  Failed,          // an exception ended the run; it was shown and the end steps did not run
};

// The single-instance lock name.
constexpr const char* kInstanceLockName = "QUOR_EXEC";

RunResult run_engine(Engine&);

// run_engine for the programs that play a game: an exception that escapes it
// is shown through kit::show_fatal_error (titled with the game's title) and
// gives RunResult::Failed, without the end steps.
RunResult run_engine_showing_failures(Engine&);

// Runs the start-up without the loop (for tests and tools): everything up to
// and including the second stage. Returns as run_engine would.
RunResult start_engine(Engine&);
// The end steps: system data stored, report log written, kit shut down, lock released.
void stop_engine(Engine&);

// Why RunResult::NoConfig came, for the programs that say it: the folder
// that does not open, or where "_CONFIG.QRX" was looked for.
std::string no_config_reason(const Engine&);

// Rebuilds everything drawable after the kit lost its drawables.
void restore_drawables(Engine&);

}  // namespace quor
