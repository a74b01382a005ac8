#pragma once
// quor-build's work: a game's source folder (project.h) into a game folder.
//
// Every source is one job: a script compiled, a picture encoded, a piece of
// music encoded into WADY, a voice or effect checked to decode, a loose file
// copied. Jobs run on a pool of threads. Each job's result is kept in the
// game folder's ".quor-build" folder under the hash of everything it was
// made from (the source bytes, the settings that change it, the format
// version), so an unchanged source is not made again; the archives are then
// packed from the results in file-name order, and a file of the game folder
// is written only when its bytes changed. The folder keeps a list of the
// files it wrote: a file the sources no longer make is removed, and results
// no source uses any more are dropped, so an incremental build leaves the
// same folder as a clean one.
//
// The checks run on every build: compile errors, sources that cannot be
// read, and names the scripts use that no source provides (checks.h).
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace quor::authoring {

struct BuildProgress {
  int done = 0;
  int total = 0;
  std::vector<std::string> finished;  // sources made since the last call (not those taken from the cache)
};

struct BuildOptions {
  std::filesystem::path source_dir;
  std::vector<std::filesystem::path> asset_dirs;
  std::filesystem::path game_dir;  // empty: check only, nothing written
  int threads = 0;                 // 0: one per core
  // Called on the calling thread while the jobs run (about ten times a
  // second) and once when they are done.
  std::function<void(const BuildProgress&)> progress;
};

struct BuildSummary {
  int sources = 0;
  int made = 0;           // sources made again (the others came from the cache)
  int files = 0;          // files of the game folder
  int written = 0;        // of which written by this build
  std::uint64_t bytes = 0;  // size of the game folder's files
  double seconds = 0;
  double job_seconds = 0;   // of which the jobs on the pool (the rest runs on one thread)
  int errors = 0;
  std::vector<std::string> messages;  // errors and warnings, in source order
};

// False when the build could not run at all (no game.toml, an unwritable
// game folder); otherwise true, with summary.errors counting what failed.
bool run_build(const BuildOptions&, BuildSummary&);

// The 64-bit hash the cache keys are made of (not for security: it only has
// to tell an author's changed file from the one before).
std::uint64_t content_hash(const void* data, std::size_t size, std::uint64_t seed = 0);

}  // namespace quor::authoring
