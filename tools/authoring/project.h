#pragma once
// A game's source folder as quor-build reads it: "game.toml" holds the
// configuration (the fields quor-config builds) and a [build] table that says
// where the sources are and how they are packed.
//
//   [build]
//   key = "QUOR.ARCHIVE.KEY"     # scripts archive key, 16 ASCII characters
//   encoding = "utf8"            # of the script sources: "utf8" or "sjis"
//   scripts = "scripts"          # *.S, compiled and packed into qx_scr.qrx
//   def = ""                     # the global defines (default: a script named _DEF)
//   pictures = "pictures"        # *.png, encoded into qx_gra.qrx ... qx_gra4.qrx
//   picture_volume_mb = 0        # start the next volume past this size (0: one volume)
//   music = "music"              # Mnn.wav / Mnn.ogg, encoded into qx_bgm.qrx
//   loose_music = "loose_music"  # BGMnn.ogg, copied into qx_ogm/
//   voices = ["voices", "voices2", "voices3"]     # *.ogg into qx_cv/, qx_cv2/, qx_cv3/
//   effects = ["effects", "effects2", "effects3"] # *.ogg into qx_se/, qx_se2/, qx_se3/
//   movies = "movies"            # copied into qx_anim/
//   loose = "loose"              # copied as they are into the game folder (PANIC.BMP)
//
// A "quor.toml" (the language file) in the source folder is checked as the
// engine reads it and copied into the game folder; when it sets the Western
// text mode the scripts are compiled as Unicode scripts (their strings stay
// UTF-8), which needs encoding = "utf8".
//
// Every folder is relative to the source folder and may be missing (nothing
// of that kind is built). Extra roots ("asset folders", for sources another
// program generates) are searched for the same folders after the source
// folder; a file found in both is the source folder's.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "resources/config.h"

namespace quor::authoring {

inline constexpr int kPictureVolumes = 4;
inline constexpr int kSoundFolders = 3;

struct BuildSettings {
  std::string key = "QUOR.ARCHIVE.KEY";
  bool utf8 = true;
  std::string scripts = "scripts";
  std::string def;
  std::string pictures = "pictures";
  std::uint64_t picture_volume_bytes = 0;
  std::string music = "music";
  std::string loose_music = "loose_music";
  std::array<std::string, kSoundFolders> voices = {"voices", "voices2", "voices3"};
  std::array<std::string, kSoundFolders> effects = {"effects", "effects2", "effects3"};
  std::string movies = "movies";
  std::string loose = "loose";
};

struct Project {
  std::filesystem::path source_dir;
  std::vector<std::filesystem::path> roots;  // the source folder, then the asset folders
  std::array<std::uint8_t, kConfigSize> config{};
  std::vector<std::string> config_warnings;  // "game.toml: warning: ..."
  BuildSettings build;
  std::vector<std::uint8_t> language_file;  // quor.toml as written; empty when there is none
  bool unicode = false;                     // quor.toml sets the Western text mode
};

// Reads SOURCE_DIR/game.toml. False with `error` ("game.toml: ..."): a file
// that cannot be read, a configuration quor-config would refuse, or a
// [build] value of the wrong type or out of range.
bool read_project(const std::filesystem::path& source_dir, const std::vector<std::filesystem::path>& asset_dirs,
                  Project& out, std::string& error);

// The [build] table alone, from the whole text of game.toml.
bool read_build_settings(std::string_view toml_text, BuildSettings& out, std::string& error);

// One source file: where it is, and the path shown in messages (relative to
// its root, "scripts/story.S").
struct SourceFile {
  std::filesystem::path path;
  std::string shown;
};

// The regular files of `folder` (relative to the roots) whose extension is
// one of `extensions` (lower case, with the dot; empty: any), by file name
// (byte order); a name found under an earlier root hides the same name
// later. Hidden files (a leading dot) are left out.
std::vector<SourceFile> list_sources(const Project&, const std::string& folder,
                                     const std::vector<std::string>& extensions);

}  // namespace quor::authoring
