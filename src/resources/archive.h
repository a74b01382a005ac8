#pragma once
// Resource archives: the packed files that hold every compiled script, picture
// and piece of music of a game, and the marker files that locate the folders
// of voices, sound effects, loose music and animations.
//
// Archive file (little-endian): a 16-byte header ("QX", a kind letter, a
// version digit, record size R, record count N, 8 reserved bytes), then N
// index records of R bytes (a NUL-terminated Shift_JIS name, for scripts a
// signed read-mark base at R - 12, the entry size at R - 8 and its offset from
// the start of the file at R - 4), then the entry data.
//
// Volumes: scripts "qx_scr.qrx", "qx_scr2.qrx", "qx_scr3.qrx"; pictures
// "qx_gra.qrx" and "qx_gra2.qrx" to "qx_gra4.qrx". A later volume overrides an
// earlier one, so every lookup tries the highest volume first and, within a
// volume, the first record of that name. Names are compared without regard to
// case: they are upper-cased (ASCII letters, never the second byte of a
// double-byte character) when the index is read, and each volume keeps a hash
// index from upper-cased name to record, built once when it is opened.
//
// Archive files are opened only to read an index or one entry, and closed
// again at once. Everything read from them is untrusted: a malformed header,
// an index that passes the end of the file or an entry that passes the end of
// the file is reported and yields nothing.
//
// Decisions where the format leaves room:
// - Script archives must carry kind letter 'E' (scrambled). An archive with
//   'N' (unscrambled) is not read, like any other letter: accepting it would
//   let a stray development archive shadow the real scripts unnoticed.
// - A script entry whose code area passes 50000 bytes or that has more than
//   256 labels does not fit a script slot; it is refused as if it were missing
//   (with a report), rather than cut.
// - The picture-name archive "qx_jpg.qrx" is read from the game folder only.
//   Its names count as existing graphics, but no picture is loaded for them:
//   load_picture() yields no image (-1), and picture_listed_by_name() lets a
//   caller tell such a name from a missing one. (Returning 1 as if it were a
//   result would be mistaken for a real image handle.)
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kit/image.h"
#include "kit/report.h"

namespace quor {

enum class ArchiveKind { Scripts, Pictures, PictureNames, Music };

// The key that scrambles script entries: every byte at position p >= 16 is
// stored as plain - key[p % 16]. The default is the 16 ASCII characters
// "QUOR.ARCHIVE.KEY"; a game may use another (engine setting, tool option).
using ScrambleKey = std::array<std::uint8_t, 16>;
inline constexpr std::string_view kDefaultScrambleKey = "QUOR.ARCHIVE.KEY";
ScrambleKey default_scramble_key();
// 16 printable ASCII characters, or nullopt.
std::optional<ScrambleKey> parse_scramble_key(std::string_view text);

void scramble_script_entry(std::span<std::uint8_t> entry, const ScrambleKey& key);
void descramble_script_entry(std::span<std::uint8_t> entry, const ScrambleKey& key);

// One volume's index. An absent volume (missing file, bad header) is empty.
struct ArchiveVolume {
  bool present = false;
  std::string path;            // the file the index came from
  std::uint64_t file_size = 0; // when the index was read
  std::vector<std::string> names;  // upper-cased, in index order
  std::vector<std::uint32_t> offsets;
  std::vector<std::uint32_t> sizes;
  std::vector<std::int32_t> read_mark_bases;  // script volumes only
  std::unordered_map<std::string, std::uint32_t> lookup;  // name -> first record
};

struct Archives {
  ScrambleKey scramble_key = default_scramble_key();
  std::array<ArchiveVolume, 3> scripts;   // [0] is volume 1
  std::array<ArchiveVolume, 4> pictures;
  ArchiveVolume picture_names;
  ArchiveVolume music;
  bool music_archive = false;  // "qx_bgm.qrx" could be opened (its index may still be empty)
  // Folder paths, each ending in '/': the marker file's place without ".qrx".
  std::array<std::string, 3> voice_folders;
  std::array<std::string, 3> effect_folders;
  std::string second_music_folder;
  std::string animation_folder;
};

constexpr int kArchivesOpen = 0;
constexpr int kFirstVolumeMissing = 1;  // start-up shows its fatal message

// Reads a header and index (`bytes` holds at least both; the rest of the file
// may follow). Fills `out` except its path and file size. False with `error`
// when the header does not fit `kind` or the index passes the end of `bytes`.
bool parse_archive_index(std::span<const std::uint8_t> bytes, ArchiveKind kind, ArchiveVolume& out,
                         std::string& error);

// Reads the header and index of one archive file. False when the file cannot
// be opened (`could_open` false) or is malformed.
bool read_archive_index(const std::string& path, ArchiveKind kind, ArchiveVolume& out, std::string& error,
                        bool* could_open = nullptr);

// Record number of `name` (any case) in the volume, or -1.
int find_archive_entry(const ArchiveVolume& volume, std::string_view name);

// Reads record `index` from the volume's file; false when the entry passes the
// end of the file or the file cannot be read.
bool read_archive_entry(const ArchiveVolume& volume, int index, std::vector<std::uint8_t>& out,
                        std::string& error);

// Opens every archive and finds every folder, in this order: scripts, pictures,
// picture names, music, second music folder, voices and effects volume by
// volume, animation. A file missing from `game_dir` is looked for in
// `second_data_dir` when that is not empty; a script or picture volume found
// in neither is absent, the others keep their place in the game folder. File
// names match without regard to case. Returns kFirstVolumeMissing when script
// volume 1 or picture volume 1 is missing from the game folder while no second
// data folder is set, or is found but cannot be opened; kArchivesOpen
// otherwise (a volume 1 that opens but fails its header check is absent).
// A volume 1 that is not found is reported missing with the folders looked
// in and the archive files that are there.
int open_archives(Archives& archives, const std::string& game_dir, const std::string& second_data_dir,
                  kit::Reporter& reporter);

// Compiled script held in a script entry, split into its parts and checked to
// fit a script slot.
constexpr std::size_t kScriptCodeLimit = 50000;
constexpr std::size_t kScriptLabelLimit = 256;
constexpr std::size_t kScriptHeaderSize = 16;

struct ScriptEntry {
  std::vector<std::uint8_t> code;
  std::vector<std::uint16_t> label_offsets;
  std::vector<std::string> strings;
  std::vector<std::string> label_names;
  std::uint16_t source_lines = 0;
};

// Splits a descrambled entry: header, code area, label offsets, strings and
// label names, each within the entry. False when something passes the end of
// the entry or the script does not fit a slot.
bool parse_script_entry(std::span<const std::uint8_t> entry, ScriptEntry& out, std::string& error);

// Finds `name` in script volume 3, 2, then 1 and reads the whole entry,
// descrambled. `read_mark_base` (if given) receives the entry's read-mark
// base. False when no volume holds the name (not reported: the caller says the
// script is missing) or when the entry found is malformed or too large for a
// slot (reported).
bool load_script_entry(const Archives& archives, std::string_view name, std::vector<std::uint8_t>& out,
                       kit::Reporter& reporter, std::int32_t* read_mark_base = nullptr);

// Where a lookup in `volumes` looks, for a report of something missing: the
// files of the volumes present, or "no archive of this kind is open".
std::string volumes_looked_in(std::span<const ArchiveVolume> volumes);

// True when a picture volume or the picture-name archive holds `name`: a
// picture that fails to load then is damaged, not missing.
bool picture_in_archives(const Archives& archives, std::string_view name);

// True when the picture-name archive lists `name`.
bool picture_listed_by_name(const Archives& archives, std::string_view name);

// Decodes picture `name` from the highest picture volume that holds it into a
// new image of `images`. -1 when no volume holds it, when the picture-name
// archive lists it, or when the entry is malformed (reported). Only the
// entry's bytes as the index gives them are read: a compressed size in the
// picture header that passes them makes the entry malformed.
int load_picture(const Archives& archives, std::string_view name, kit::ImageTable& images, kit::Reporter& reporter);

// Whether a graphic name names anything: a "#" set that `set_listed` knows
// (the sprite and background set lists; the name is passed as given), a
// plain-colour name ("S" and three more characters), or an entry of the
// picture-name archive or of any picture volume.
bool graphic_exists(const Archives& archives, std::string_view name,
                    const std::function<bool(std::string_view)>& set_listed = {});

// Where a music piece's stream lies, for the sound module to read.
struct MusicEntry {
  std::string path;
  std::uint32_t offset = 0;
  std::uint32_t size = 0;
};

std::string music_entry_name(int number);  // "M" and two or more digits
// False when there is no music archive or it has no entry for `number`, or the
// entry passes the end of the file (reported).
bool find_music_entry(const Archives& archives, int number, MusicEntry& out, kit::Reporter& reporter);

}  // namespace quor
