// Saves survive a crash at any moment: a child process saves in a loop
// (slots, quick and automatic saves with their rotations, the system save,
// swaps of two slots) and is killed with SIGKILL at random moments. After
// each kill every save file must be absent or a complete save, and the
// system save's checksum must hold; the next start puts a swap cut short
// right and removes the temporary files.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <set>
#include <thread>

#include "save_rig.h"

namespace quor {
namespace {

namespace fs = std::filesystem;

constexpr int kKills = 120;

// Each save marks every bank it writes with the same number, so that a save
// put together from two writes shows as numbers that disagree.
void mark(test::SaveRig& rig, int n) {
  VariableBanks& v = rig.e.vars;
  v.v[0] = static_cast<std::int16_t>(n);
  v.v[9999] = static_cast<std::int16_t>(n);
  v.d[999] = n;
  v.r[999] = n;
  v.l[999] = static_cast<std::int16_t>(n);
  rig.e.state.name_table[kSaveTitleEntry] = "save " + std::to_string(n);
  set_bit(v.read_marks, n % 500000, true);
  v.g[0] = n;
}

// From `first` on, so that every kind of save comes first in some round.
[[noreturn]] void save_forever(test::SaveRig& rig, int first) {
  for (int n = first;; ++n) {
    mark(rig, n % 30000);
    switch (n % 5) {
      case 0: save_game(rig.e, 1 + n % 3); break;
      case 1: quick_save(rig.e); break;
      case 2: write_system_save(rig.e); break;
      case 3: auto_save(rig.e); break;
      default: move_save(rig.e, 1 + n % 3, 1 + (n + 1) % 3); break;
    }
  }
}

// Empty when the file is a complete save, else what is wrong.
std::string check_file(const fs::path& path) {
  const std::string name = path.filename().string();
  const auto bytes = kit::read_file(path);
  if (!bytes) return "unreadable";
  if (name == "save00.sav") return system_save_intact(*bytes) ? "" : "system save damaged";
  SlotGame game;
  const std::string problem = read_slot_file(*bytes, test::kThumbWidth, test::kThumbHeight, game);
  if (!problem.empty()) return problem;
  const int n = game.v[0];
  if (game.v[9999] != n || game.d[999] != n || game.r[999] != n || game.l[999] != n)
    return "banks of different saves";
  if (game.summary.find("\nsave " + std::to_string(n)) == std::string::npos) return "summary of another save";
  return {};
}

// Every file of the folder: saves must be whole; a temporary file or a
// parked swap may be left by the kill.
void check_folder(const fs::path& folder, int round, bool after_start) {
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name[0] == '~') {
      EXPECT_FALSE(after_start) << "round " << round << ": " << name << " left after the next start";
      continue;
    }
    EXPECT_EQ(check_file(entry.path()), "") << "round " << round << ": " << name;
  }
}

TEST(SaveKill, EverySaveFileIsWholeAfterAKillAtAnyMoment) {
  test::SaveRig rig("save-kill");
  rig.run_script("@BG ROOM,0\n@SPR A,0\nこんにちは\n@CLICK\n");
  std::mt19937 random(20240506);
  // A save takes a few fsyncs (some 10-50 ms on a disk): the child gets
  // time for a few before the kill, which falls anywhere in one.
  std::uniform_int_distribution<int> delay_us(1000, 120000);
  std::set<std::string> seen;  // every save file any round found
  for (int round = 0; round < kKills; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) save_forever(rig, 1 + 7 * round);
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended on its own";
    check_folder(rig.folder, round, false);
    choose_save_folder(rig.e, rig.folder.string());  // what the next start does
    check_folder(rig.folder, round, true);
    if (::testing::Test::HasFailure()) break;
    for (const auto& entry : fs::directory_iterator(rig.folder)) seen.insert(entry.path().filename().string());
  }
  // The children did save: the system save, the slots and both rotations
  // deep enough to have moved saves down.
  for (const char* name : {"save00.sav", "save01.sav", "save02.sav", "save03.sav", "save81.sav", "save83.sav",
                           "save91.sav", "save93.sav"})
    EXPECT_TRUE(seen.count(name)) << name;
}

}  // namespace
}  // namespace quor
