#pragma once
// Pieces shared by the sound module's source files.
#include <array>
#include <string>
#include <string_view>

#include "kit/audio.h"
#include "sound/sound_state.h"

namespace quor {

struct Engine;

kit::KitAudio& kit_audio(Engine&);

// A volume setting (G bank) clamped to 0-255: saved settings are outside data.
int volume_setting(const Engine&, int field);

// Waits 1 ms: volume steps of the blocking fades are spread over time so the
// mixer plays them as a ramp.
void sleep_one_ms();

// True when `name` stays inside its folder: no "/", no "..", no NUL.
bool sound_name_usable(std::string_view sjis_name);

// The file `file_name` (UTF-8, file-system encoding) in `folder` (ending in
// "/"): the exact name when it exists, else a name that differs only in
// letter case; "" when the folder has neither.
std::string resolve_in_folder(Sound&, const std::string& folder, const std::string& file_name);

// Folder 2, then 1 (unless skipped), then 0: the first file `name` + ".ogg"
// that the kit loads. The kit handle, or -1. `name` must be usable.
int find_sound(Engine&, const std::array<std::string, 3>& folders, std::string_view name,
               bool skip_folder1);

}  // namespace quor
