// Finding voice, effect and loose music files in their folders.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "core/engine.h"
#include "kit/sjis.h"
#include "sound/sound_internal.h"

namespace quor {
namespace fs = std::filesystem;

namespace {

const FolderIndex& folder_index(Sound& sound, const std::string& folder) {
  auto found = sound.folder_indexes.find(folder);
  if (found != sound.folder_indexes.end()) return found->second;
  FolderIndex& index = sound.folder_indexes[folder];
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // The first of several names that differ only in case wins, as the
    // directory lists them.
    index.by_upper_name.emplace(upper_case_name(name), name);
  }
  return index;
}

}  // namespace

kit::KitAudio& kit_audio(Engine& e) {
  if (!e.kit.audio) e.kit.audio = std::make_unique<kit::KitAudio>();
  return *e.kit.audio;
}

int volume_setting(const Engine& e, int field) { return std::clamp(setting(e.vars, field), 0, 255); }

void sleep_one_ms() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

bool sound_name_usable(std::string_view name) {
  return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos &&
         name.find("..") == std::string_view::npos;
}

std::string resolve_in_folder(Sound& sound, const std::string& folder, const std::string& file_name) {
  std::error_code ec;
  const std::string exact = folder + file_name;
  if (fs::is_regular_file(exact, ec)) return exact;
  const FolderIndex& index = folder_index(sound, folder);
  auto found = index.by_upper_name.find(upper_case_name(file_name));
  if (found == index.by_upper_name.end()) return "";
  const std::string path = folder + found->second;
  return fs::is_regular_file(path, ec) ? path : "";
}

int find_sound(Engine& e, const std::array<std::string, 3>& folders, std::string_view name,
               bool skip_folder1) {
  const std::string file_name = kit::sjis_to_utf8(name) + ".ogg";
  for (int folder = 2; folder >= 0; --folder) {
    if (folder == 1 && skip_folder1) continue;
    if (folders[folder].empty()) continue;
    const std::string path = resolve_in_folder(e.sound, folders[folder], file_name);
    if (path.empty()) continue;
    const int handle = kit::load_sound(e.kit, path);
    if (handle >= 0) return handle;
  }
  return -1;
}

}  // namespace quor
