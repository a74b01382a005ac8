// Finding voice, effect and loose music files in their folders.
#include <algorithm>
#include <chrono>
#include <thread>

#include "core/engine.h"
#include "kit/files.h"
#include "kit/sjis.h"
#include "sound/sound_internal.h"

namespace quor {

// Turns sound names into loaded kit handles and holds small helpers for the audio object, volumes
// and waits. find_sound builds the file name and tries the folders through resolve_in_folder,
// which reuses the listings kept in Sound. The audio object is created on first use, so callers
// need not set it up.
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
  // Indexing the map creates an empty listing for a folder not met before.
  const auto path = kit::find_file_any_case(folder, file_name, sound.folder_listings[folder]);
  return path ? path->string() : "";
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
    // A file that exists but fails to load does not end the search; the next folder is tried.
    if (handle >= 0) return handle;
  }
  return -1;
}

}  // namespace quor
