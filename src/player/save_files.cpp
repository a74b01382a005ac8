// Where saves live and the file operations on them. Every change of a save
// file is one durable step of the kit (a synced temporary file renamed over
// the target, a rename, a removal), so a crash at any moment leaves each
// file as it was or complete. Moving a save onto another swaps them with
// three renames through a temporary name that says which two slots it
// joins; a crash midway leaves that name behind and the next start puts it
// where it belongs.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "core/engine.h"
#include "kit/files.h"
#include "kit/sjis.h"
#include "player/save_format.h"
#include "player/saves.h"
#include "player/saves_internal.h"

namespace quor {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSwapPrefix = "~swap-";

std::string slot_file_name(int slot) {
  char name[32];
  std::snprintf(name, sizeof name, "save%02d.sav", slot);
  return name;
}

// The name a swap of `from` and `to` parks `to` under.
fs::path swap_path(const Engine& e, int from, int to) {
  return fs::path(e.saves.folder) / (kSwapPrefix + std::to_string(from) + "-" + std::to_string(to) + ".sav");
}

// $XDG_DATA_HOME/quor/<game>/save, or ~/.local/share/quor/<game>/save.
fs::path user_save_folder(const std::string& game_dir) {
  const char* data_home = std::getenv("XDG_DATA_HOME");
  fs::path base;
  if (data_home != nullptr && data_home[0] == '/') {
    base = data_home;
  } else {
    const char* home = std::getenv("HOME");
    base = fs::path(home != nullptr && home[0] != '\0' ? home : "/tmp") / ".local" / "share";
  }
  fs::path game = fs::path(game_dir).filename();
  if (game.empty()) game = fs::path(game_dir).parent_path().filename();
  if (game.empty()) game = "game";
  return base / "quor" / game / "save";
}

bool usable(const fs::path& folder) { return kit::make_folders(folder) && kit::folder_accepts_files(folder); }

// Puts a swap that a crash interrupted where it belongs: back to its slot
// when the first rename was the last, else on to the other slot. A name
// that cannot be read is left alone; nothing is ever deleted here.
void finish_interrupted_swap(Engine& e, const fs::path& parked) {
  int from = 0, to = 0;
  char end = 0;
  const std::string name = parked.filename().string();
  if (std::sscanf(name.c_str(), "~swap-%d-%d.sa%c", &from, &to, &end) != 3 || !valid_slot(from) ||
      !valid_slot(to))
    return;
  std::error_code error;
  const fs::path to_path = slot_path(e, to), from_path = slot_path(e, from);
  if (!fs::exists(to_path, error))
    kit::rename_durably(parked, to_path);
  else if (!fs::exists(from_path, error))
    kit::rename_durably(parked, from_path);
}

// Temporary files of writes a crash cut short hold nothing the saves need:
// the file they were to replace is still whole.
void tidy_save_folder(Engine& e) {
  std::error_code error;
  std::vector<fs::path> found;
  for (fs::directory_iterator it(e.saves.folder, error), end; !error && it != end; it.increment(error))
    found.push_back(it->path());
  for (const fs::path& path : found) {
    const std::string name = path.filename().string();
    if (name.rfind(kSwapPrefix, 0) == 0)
      finish_interrupted_swap(e, path);
    else if (name.rfind(std::string(kit::kTemporaryPrefix) + "save", 0) == 0)
      kit::remove_durably(path);
  }
}

}  // namespace

bool valid_slot(int slot) { return slot >= 1 && slot <= kSlotCount; }

std::string choose_save_folder(Engine& e, const std::string& requested) {
  fs::path folder;
  if (!requested.empty()) {
    folder = fs::absolute(requested);
    kit::make_folders(folder);
  } else {
    folder = fs::path(e.state.current_dir) / "save";
    if (!usable(folder)) {
      folder = user_save_folder(e.state.current_dir);
      kit::make_folders(folder);
    }
  }
  e.saves.folder = folder.lexically_normal().string();
  if (!e.saves.folder.empty() && e.saves.folder.back() == '/' && e.saves.folder.size() > 1) e.saves.folder.pop_back();
  e.state.save_folder = e.saves.folder;
  tidy_save_folder(e);
  return e.saves.folder;
}

std::string slot_path(const Engine& e, int slot) {
  if (e.saves.folder.empty()) return {};
  return (fs::path(e.saves.folder) / slot_file_name(slot)).string();
}

bool slot_file_exists(const Engine& e, int slot) {
  std::error_code error;
  return !e.saves.folder.empty() && fs::is_regular_file(slot_path(e, slot), error);
}

void report_save_error(Engine& e, std::string_view what_utf8, std::string_view detail) {
  kit::report(e.kit.reporter, kit::sjis(what_utf8) + std::string(detail));
}

void note_slot(Engine& e, int slot) {
  if (!valid_slot(slot)) return;
  const std::size_t k = static_cast<std::size_t>(slot);
  e.saves.exists[k] = slot_file_exists(e, slot);
  e.saves.summaries[k].clear();
  if (!e.saves.exists[k]) return;
  // A summary is a date and a title: the first bytes nearly always hold it,
  // and the whole string area is read only for a title that long.
  constexpr std::size_t kSummaryGuess = 512;
  auto head = kit::read_file_head(slot_path(e, slot), kSummaryGuess);
  if (head && head->size() == kSummaryGuess && std::find(head->begin() + 2, head->end(), 0) == head->end())
    head = kit::read_file_head(slot_path(e, slot), kSlotHeaderSize);
  if (head) e.saves.summaries[k] = read_slot_summary(*head);
}

void refresh_slot_index(Engine& e) {
  for (int slot = 1; slot <= kSlotCount; ++slot) note_slot(e, slot);
}

bool delete_save(Engine& e, int slot) {
  if (!valid_slot(slot) || !slot_file_exists(e, slot)) return false;
  const bool removed = kit::remove_durably(slot_path(e, slot));
  if (!removed) report_save_error(e, "セーブデータを削除できない: ", slot_path(e, slot));
  note_slot(e, slot);
  return removed;
}

bool copy_save(Engine& e, int from, int to) {
  if (!valid_slot(from) || !valid_slot(to) || from == to || !slot_file_exists(e, from)) return false;
  auto bytes = kit::read_file(slot_path(e, from));
  const bool copied = bytes && kit::replace_file_durably(slot_path(e, to), *bytes);
  if (!copied) report_save_error(e, "セーブデータをコピーできない: ", slot_path(e, to));
  note_slot(e, to);
  return copied;
}

bool move_save(Engine& e, int from, int to) {
  if (!valid_slot(from) || !valid_slot(to) || !slot_file_exists(e, from)) return false;
  if (from == to) return true;  // onto itself: nothing to move
  bool moved = false;
  if (!slot_file_exists(e, to)) {
    moved = kit::rename_durably(slot_path(e, from), slot_path(e, to));
  } else {
    const fs::path parked = swap_path(e, from, to);
    moved = kit::rename_durably(slot_path(e, to), parked) && kit::rename_durably(slot_path(e, from), slot_path(e, to)) &&
            kit::rename_durably(parked, slot_path(e, from));
    // A step that failed is undone by the same rule a crash is.
    if (!moved) finish_interrupted_swap(e, parked);
  }
  if (!moved) report_save_error(e, "セーブデータを移動できない: ", slot_path(e, from));
  note_slot(e, from);
  note_slot(e, to);
  return moved;
}

bool rename_slot(Engine& e, int from, int to) {
  const bool renamed = kit::rename_durably(slot_path(e, from), slot_path(e, to), kit::FolderSync::Later);
  if (!renamed) report_save_error(e, "セーブデータの名前を変えられない: ", slot_path(e, from));
  return renamed;
}

}  // namespace quor
