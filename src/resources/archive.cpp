/*
 * Finds the game's archive volumes, reads their indexes into memory and serves scripts, pictures
 * and the places of music entries by name. open_archives comes first: it fills the Archives record
 * that the lookups search, and a volume that failed to load stays without entries, so lookups pass
 * over it. The index keeps the path, and each entry read opens the file again. Scripts and
 * pictures are loaded from the highest volume down, so a later volume's entry replaces one of the
 * same name in an earlier volume. The parsing functions hand failures up as text, and the
 * functions given a reporter add the entry or archive name.
 */
#include "resources/archive.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "kit/bytes.h"
#include "kit/files.h"
#include "kit/sjis.h"
#include "resources/picture.h"

namespace quor {

namespace fs = std::filesystem;

namespace {

// Gives false as its result so that a check can store its message and leave in one statement.
bool fail(std::string& error, std::string message) {
  error = std::move(message);
  return false;
}

// An open file that closes itself; archives are never kept open.
struct ReadFile {
  // Null when the file could not be opened. size and read_at do not test it, so callers must do so
  // before using either.
  std::FILE* file = nullptr;
  explicit ReadFile(const std::string& path) : file(std::fopen(path.c_str(), "rb")) {}
  ~ReadFile() {
    if (file) std::fclose(file);
  }
  // Copying is barred because two owners would close the same file twice.
  ReadFile(const ReadFile&) = delete;
  ReadFile& operator=(const ReadFile&) = delete;

  // Leaves the position at the end of the file; that does no harm, as read_at seeks before each
  // read.
  std::optional<std::uint64_t> size() const {
    if (std::fseek(file, 0, SEEK_END) != 0) return std::nullopt;
    const long end = std::ftell(file);
    if (end < 0) return std::nullopt;
    return static_cast<std::uint64_t>(end);
  }

  // A short read counts as a failure, so on true all `count` bytes of `out` are filled.
  bool read_at(std::uint64_t offset, std::uint8_t* out, std::size_t count) const {
    if (std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0) return false;
    return std::fread(out, 1, count, file) == count;
  }
};

std::string file_name_of(const std::string& path) { return fs::path(path).filename().string(); }

// Bytes of 32-bit numbers at the end of an index record: read-mark base, size and offset for
// scripts, size and offset alone for the other kinds. What is left in front of them is the name.
std::size_t integer_fields(ArchiveKind kind) { return kind == ArchiveKind::Scripts ? 12 : 8; }

// Reads bytes 0 to 3 without a length check; parse_archive_index has made sure of 16 bytes before
// calling. For the two picture kinds byte 2 is not examined.
bool check_header(std::span<const std::uint8_t> bytes, ArchiveKind kind, std::string& error) {
  if (kind == ArchiveKind::Music) return true;  // the music archive's header is not examined
  if (bytes[0] != 'Q' || bytes[1] != 'X') return fail(error, "does not start with \"QX\"");
  if (kind == ArchiveKind::Scripts) {
    if (bytes[3] != '0') return fail(error, "version digit is not '0' as scripts need");
    // 'N' would fail the next test as well; it has its own so that the message says what the
    // archive holds.
    if (bytes[2] == 'N') return fail(error, "holds unscrambled scripts (kind 'N'), which are not read");
    if (bytes[2] != 'E') return fail(error, "kind letter is not 'E' as scrambled scripts need");
    return true;
  }
  if (bytes[3] != '1') return fail(error, "version digit is not '1' as pictures need");
  return true;
}

}  // namespace

ScrambleKey default_scramble_key() { return *parse_scramble_key(kDefaultScrambleKey); }

// Accepts exactly 16 bytes, each from 0x20 to 0x7E, the printable ASCII range; anything else gives
// nullopt, never a shortened or padded key.
std::optional<ScrambleKey> parse_scramble_key(std::string_view text) {
  if (text.size() != 16) return std::nullopt;
  ScrambleKey key{};
  for (std::size_t i = 0; i < 16; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c > 0x7E) return std::nullopt;
    key[i] = c;
  }
  return key;
}

// Subtracts the key bytes modulo 256, the reverse of descramble_script_entry. With key byte 0x41,
// 0x05 becomes 0xC4, and adding 0x41 gives 0x105, cut to 0x05 again. The key position is counted
// from the start of the entry, not from the end of the header. The header stays plain, and an
// entry no longer than it is left unchanged.
void scramble_script_entry(std::span<std::uint8_t> entry, const ScrambleKey& key) {
  for (std::size_t p = kScriptHeaderSize; p < entry.size(); ++p)
    entry[p] = static_cast<std::uint8_t>(entry[p] - key[p % 16]);
}

// Has to start at the same offset and use the same p % 16 as scramble_script_entry, or each byte
// would be paired with the wrong key byte.
void descramble_script_entry(std::span<std::uint8_t> entry, const ScrambleKey& key) {
  for (std::size_t p = kScriptHeaderSize; p < entry.size(); ++p)
    entry[p] = static_cast<std::uint8_t>(entry[p] + key[p % 16]);
}

// Fills the parallel lists of a volume: position i in names, sizes, offsets and, for scripts,
// read_mark_bases is the same record. `bytes` needs to hold only the header and the index. The
// path and file size are not touched, since read_archive_index sets them before calling.
bool parse_archive_index(std::span<const std::uint8_t> bytes, ArchiveKind kind, ArchiveVolume& out,
                         std::string& error) {
  out.present = false;
  out.names.clear();
  out.offsets.clear();
  out.sizes.clear();
  out.read_mark_bases.clear();
  out.lookup.clear();
  if (bytes.size() < 16) return fail(error, "is shorter than its 16-byte header");
  if (!check_header(bytes, kind, error)) return false;
  const std::size_t record_size = kit::read_u16(bytes, 4);
  const std::size_t count = kit::read_u16(bytes, 6);
  const std::size_t fields = integer_fields(kind);
  // Without this check the name room below would wrap to a huge number. An archive with no records
  // passes whatever its record size.
  if (count > 0 && record_size < fields)
    return fail(error, "index records of " + std::to_string(record_size) + " bytes cannot hold their sizes");
  // Both factors are 16-bit, so the product is at most 4,294,836,225 and fits even a 32-bit size.
  if (record_size * count > bytes.size() - 16)
    return fail(error, "index of " + std::to_string(count) + " records of " + std::to_string(record_size) +
                           " bytes passes the end of the file");
  out.names.reserve(count);
  out.offsets.reserve(count);
  out.sizes.reserve(count);
  out.lookup.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    // The numbers are found from the record's end, so the name field may have any width. With
    // 32-byte script records, record 1 spans bytes 48 to 80: the name has 20 bytes, the read-mark
    // base is at 68, the size at 72 and the offset at 76.
    const std::size_t record_at = 16 + i * record_size;
    const std::size_t record_end = record_at + record_size;
    const std::uint8_t* record = &bytes[record_at];
    const std::size_t name_room = record_size - fields;
    // A name that fills its whole room has no closing zero, so the search stops at the room's end
    // as well.
    std::size_t name_length = 0;
    while (name_length < name_room && record[name_length] != 0) ++name_length;
    // Stored in upper case because find_archive_entry upper-cases what it looks for.
    std::string name = kit::sjis_upper(std::string_view(reinterpret_cast<const char*>(record), name_length));
    out.lookup.emplace(name, static_cast<std::uint32_t>(i));  // keeps the first record of a name
    out.names.push_back(std::move(name));
    out.sizes.push_back(kit::read_u32(bytes, record_end - 8));
    out.offsets.push_back(kit::read_u32(bytes, record_end - 4));
    if (kind == ArchiveKind::Scripts) out.read_mark_bases.push_back(kit::read_i32(bytes, record_end - 12));
  }
  // Set last: after any failure above, the volume still counts as absent and find_archive_entry
  // finds nothing in it.
  out.present = true;
  return true;
}

// `could_open` may be null; otherwise it is set before anything is read, so a caller can tell a
// missing file from a damaged one. The path stays in `out` after a failure, for the report.
bool read_archive_index(const std::string& path, ArchiveKind kind, ArchiveVolume& out, std::string& error,
                        bool* could_open) {
  out = ArchiveVolume{};
  out.path = path;
  ReadFile file(path);
  if (could_open) *could_open = file.file != nullptr;
  if (!file.file) return fail(error, "cannot be opened");
  const auto size = file.size();
  if (!size) return fail(error, "cannot be read");
  out.file_size = *size;
  // A file under 16 bytes is read as far as it goes and then refused by parse_archive_index with
  // its own message.
  std::vector<std::uint8_t> bytes(std::min<std::uint64_t>(16, *size));
  if (!file.read_at(0, bytes.data(), bytes.size())) return fail(error, "cannot be read");
  if (bytes.size() == 16) {
    // Read as much index as the header asks for, but never past the file.
    const std::uint64_t index_size = std::uint64_t{kit::read_u16(bytes, 4)} * kit::read_u16(bytes, 6);
    // A header asking for 100 records of 32 bytes wants 3,200; in a file of 1,000 bytes only 984
    // are read, and the parser then reports that the index passes the end. A damaged header thus
    // cannot cause an allocation larger than the file.
    bytes.resize(16 + std::min(index_size, *size - 16));
    if (!file.read_at(16, bytes.data() + 16, bytes.size() - 16)) return fail(error, "cannot be read");
  }
  if (!parse_archive_index(bytes, kind, out, error)) return false;
  return true;
}

// Ignores letter case; -1 when the volume is absent or has no such name. The result indexes the
// volume's parallel lists.
int find_archive_entry(const ArchiveVolume& volume, std::string_view name) {
  if (!volume.present) return -1;
  const auto it = volume.lookup.find(kit::sjis_upper(name));
  return it == volume.lookup.end() ? -1 : static_cast<int>(it->second);
}

// Gives the stored bytes as they are: scripts are still scrambled and pictures still encoded.
// `out` is empty after every failure.
bool read_archive_entry(const ArchiveVolume& volume, int index, std::vector<std::uint8_t>& out,
                        std::string& error) {
  out.clear();
  if (index < 0 || static_cast<std::size_t>(index) >= volume.names.size()) return fail(error, "no such entry");
  const std::uint64_t offset = volume.offsets[static_cast<std::size_t>(index)];
  const std::uint64_t size = volume.sizes[static_cast<std::size_t>(index)];
  ReadFile file(volume.path);
  if (!file.file) return fail(error, file_name_of(volume.path) + " cannot be opened");
  const auto file_size = file.size();
  if (!file_size) return fail(error, file_name_of(volume.path) + " cannot be read");
  // The offset is tested first so that the subtraction cannot wrap. In a file of 1,000 bytes, an
  // entry of 200 at 900 is refused, as only 100 remain. The size is asked of the file now, not
  // taken from the index read earlier.
  if (offset > *file_size || size > *file_size - offset)
    return fail(error, "entry of " + std::to_string(size) + " bytes at " + std::to_string(offset) +
                           " passes the end of " + file_name_of(volume.path) + " (" + std::to_string(*file_size) +
                           " bytes)");
  out.resize(static_cast<std::size_t>(size));
  if (!file.read_at(offset, out.data(), out.size())) {
    out.clear();
    return fail(error, file_name_of(volume.path) + " cannot be read");
  }
  return true;
}

namespace {

// The place of archive or marker `name`: the game folder, or the second data
// folder when the file is missing locally; nullopt when a volume that may be
// absent is in neither.
std::optional<fs::path> choose_file(const std::string& game_dir, const std::string& second_dir,
                                    const std::string& name, bool absent_when_missing) {
  if (auto local = kit::find_file_any_case(game_dir, name)) return local;
  // Without a second folder the local path is returned even for a volume that may be absent; the
  // failed open then shows that it is missing. nullopt therefore comes only when both folders were
  // searched.
  if (second_dir.empty()) return fs::path(game_dir) / name;
  if (auto second = kit::find_file_any_case(second_dir, name)) return second;
  if (absent_when_missing) return std::nullopt;
  // Callers passing false can use the result without testing it: they get a path even when no such
  // file exists.
  return fs::path(game_dir) / name;
}

// Volume 1 has no digit: "qx_scr.qrx", then "qx_scr2.qrx" and "qx_scr3.qrx".
std::string volume_file_name(const char* stem, int volume) {
  return volume == 1 ? std::string(stem) + ".qrx" : std::string(stem) + std::to_string(volume) + ".qrx";
}

void report_volume(kit::Reporter& reporter, const std::string& path, const std::string& error) {
  kit::report(reporter, "ARCHIVE " + file_name_of(path) + ": " + error);
}

// The archive files of a folder, for a report of a missing one: a wrongly
// named archive is then plain to see.
std::string archive_files_in(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  // With the error code, a folder that cannot be opened gives an empty list instead of an
  // exception.
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    std::string name = entry.path().filename().string();
    std::string lower = name;
    // Only the copy used for the comparison is lowered; the report shows the names as they are on
    // the disk.
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (lower.ends_with(".qrx")) names.push_back(name);
  }
  // Directory order is unspecified; sorting gives the same report on every run.
  std::sort(names.begin(), names.end());
  std::string out;
  for (const auto& name : names) out += (out.empty() ? "" : ", ") + name;
  return out.empty() ? "no .qrx file" : out;
}

void report_missing_volume(kit::Reporter& reporter, const std::string& game_dir, const std::string& second_dir,
                           const std::string& name) {
  std::string where = game_dir + " (holding " + archive_files_in(game_dir) + ")";
  if (!second_dir.empty()) where += " and " + second_dir + " (holding " + archive_files_in(second_dir) + ")";
  kit::report_missing(reporter, "ARCHIVE " + name + ": not found in any letter case", where);
}

// Opens one script or picture volume; false only when volume 1 is required
// and cannot be opened.
bool open_volume(ArchiveVolume& volume, ArchiveKind kind, const std::string& game_dir, const std::string& second_dir,
                 const std::string& name, bool first, kit::Reporter& reporter) {
  volume = ArchiveVolume{};
  const auto path = choose_file(game_dir, second_dir, name, true);
  if (!path) {
    if (first) report_missing_volume(reporter, game_dir, second_dir, name);
    return true;
  }
  std::string error;
  bool could_open = false;
  if (read_archive_index(path->string(), kind, volume, error, &could_open)) return true;
  // Copied before the reset, which clears the path that the report needs.
  const std::string kept_path = volume.path;
  volume = ArchiveVolume{};
  // A file that opened but has a bad index is reported for every volume; one that did not open is
  // reported only for volume 1, as the others are optional.
  if (could_open)
    report_volume(reporter, kept_path, error);
  else if (first)
    report_missing_volume(reporter, game_dir, second_dir, name);
  return could_open || !first;
}

// The marker's own path without its extension is the folder: "game/qx_cv2.qrx" gives
// "game/qx_cv2/". The file is not opened here, and the path must end in a four-character
// extension, as the callers' names do.
std::string folder_of_marker(const fs::path& marker) {
  std::string path = marker.string();
  path.resize(path.size() - 4);  // ".qrx"
  return path + "/";
}

}  // namespace

int open_archives(Archives& archives, const std::string& game_dir, const std::string& second_data_dir,
                  kit::Reporter& reporter) {
  // The key is set by the caller beforehand, so it is carried over the reset; load_script_entry
  // needs it later.
  const ScrambleKey key = archives.scramble_key;
  archives = Archives{};
  archives.scramble_key = key;

  for (int v = 1; v <= 3; ++v) {
    if (!open_volume(archives.scripts[v - 1], ArchiveKind::Scripts, game_dir, second_data_dir,
                     volume_file_name("qx_scr", v), v == 1, reporter))
      return kFirstVolumeMissing;
  }
  for (int v = 1; v <= 4; ++v) {
    if (!open_volume(archives.pictures[v - 1], ArchiveKind::Pictures, game_dir, second_data_dir,
                     volume_file_name("qx_gra", v), v == 1, reporter))
      return kFirstVolumeMissing;
  }

  std::string error;
  bool could_open = false;
  // The picture-name archive is read from the game folder only.
  const fs::path names_path = kit::find_file_any_case(game_dir, "qx_jpg.qrx").value_or(fs::path(game_dir) / "qx_jpg.qrx");
  // Optional: a missing file is passed over without a report, and only one that opens but cannot
  // be read as an index is reported.
  if (!read_archive_index(names_path.string(), ArchiveKind::PictureNames, archives.picture_names, error, &could_open)) {
    if (could_open) report_volume(reporter, names_path.string(), error);
    archives.picture_names = ArchiveVolume{};
  }

  // The music flag follows whether the file opens; a malformed index leaves
  // the archive without entries.
  const fs::path music_path = *choose_file(game_dir, second_data_dir, "qx_bgm.qrx", false);
  if (!read_archive_index(music_path.string(), ArchiveKind::Music, archives.music, error, &could_open)) {
    if (could_open) report_volume(reporter, music_path.string(), error);
    archives.music = ArchiveVolume{};
  }
  archives.music_archive = could_open;

  // The markers only tell which of the two data folders holds the loose files, each one
  // separately, so voices may come from one folder and effects from the other.
  auto marker_folder = [&](const std::string& name) {
    return folder_of_marker(*choose_file(game_dir, second_data_dir, name, false));
  };
  archives.second_music_folder = marker_folder("qx_ogm.qrx");
  for (int v = 1; v <= 3; ++v) {
    archives.voice_folders[v - 1] = marker_folder(volume_file_name("qx_cv", v));
    archives.effect_folders[v - 1] = marker_folder(volume_file_name("qx_se", v));
  }
  archives.animation_folder = marker_folder("qx_anim.qrx");
  return kArchivesOpen;
}

// An entry is laid out as header, code, one 16-bit offset per label, the strings, then the label
// names, each text closed by a zero byte. `position` walks through them in that order, since no
// part but the header has a fixed place. After a failure `out` may hold the parts read so far, so
// the result must be checked.
bool parse_script_entry(std::span<const std::uint8_t> entry, ScriptEntry& out, std::string& error) {
  out = ScriptEntry{};
  if (entry.size() < kScriptHeaderSize)
    return fail(error, "script entry of " + std::to_string(entry.size()) + " bytes is shorter than its header");
  const std::uint32_t code_size = kit::read_u32(entry, 4);
  const std::size_t string_count = kit::read_u16(entry, 8);
  const std::size_t label_count = kit::read_u16(entry, 10);
  if (code_size > kScriptCodeLimit)
    return fail(error, "code area of " + std::to_string(code_size) + " bytes is larger than a script slot (" +
                           std::to_string(kScriptCodeLimit) + ")");
  if (label_count > kScriptLabelLimit)
    return fail(error, std::to_string(label_count) + " labels are more than a script slot holds (" +
                           std::to_string(kScriptLabelLimit) + ")");
  std::size_t position = kScriptHeaderSize;
  // Compared with what is left rather than by adding to `position`, so a huge size cannot wrap
  // around and pass.
  if (code_size > entry.size() - position) return fail(error, "code area passes the end of the entry");
  out.code.assign(entry.begin() + static_cast<std::ptrdiff_t>(position),
                  entry.begin() + static_cast<std::ptrdiff_t>(position + code_size));
  position += code_size;
  // Two bytes per label: 3 labels after 100 bytes of code take the 6 bytes from header size + 100,
  // and the strings start at header size + 106.
  if (2 * label_count > entry.size() - position) return fail(error, "label table passes the end of the entry");
  for (std::size_t i = 0; i < label_count; ++i, position += 2)
    out.label_offsets.push_back(kit::read_u16(entry, position));

  auto read_strings = [&](std::size_t count, std::vector<std::string>& into, const char* what) {
    into.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      std::size_t end = position;
      while (end < entry.size() && entry[end] != 0) ++end;
      // The last text needs its zero byte too. This test also comes before the bytes are used, so
      // `position` is inside the entry when its address is taken.
      if (end == entry.size())
        return fail(error, std::string(what) + " " + std::to_string(i) + " passes the end of the entry");
      into.emplace_back(reinterpret_cast<const char*>(&entry[position]), end - position);
      // Steps over the zero byte; two zeros in a row give an empty text, which keeps its place in
      // the numbering.
      position = end + 1;
    }
    return true;
  };
  // The order matters: the label names start where the last string ended.
  if (!read_strings(string_count, out.strings, "string") || !read_strings(label_count, out.label_names, "label name"))
    return false;
  out.source_lines = kit::read_u16(entry, 12);
  return true;
}

// On success `out` holds the whole descrambled entry, header included. A name in no volume gives
// false without a report, while an entry that is found but cannot be read or parsed is reported.
// `read_mark_base` may be null and is written only on success.
bool load_script_entry(const Archives& archives, std::string_view name, std::vector<std::uint8_t>& out,
                       kit::Reporter& reporter, std::int32_t* read_mark_base) {
  out.clear();
  for (int v = 3; v >= 1; --v) {
    const ArchiveVolume& volume = archives.scripts[static_cast<std::size_t>(v - 1)];
    const int index = find_archive_entry(volume, name);
    if (index < 0) continue;
    std::string error;
    ScriptEntry parts;
    if (!read_archive_entry(volume, index, out, error)) {
      kit::report(reporter, "SCRIPT " + std::string(name) + ": " + error);
      // A damaged entry ends the search; falling back to a lower volume would run an older script
      // under the same name.
      return false;
    }
    descramble_script_entry(out, archives.scramble_key);
    // `parts` serves only as a check that the entry is whole; the caller receives the bytes, not
    // the parsed record.
    if (!parse_script_entry(out, parts, error)) {
      kit::report(reporter, "SCRIPT " + std::string(name) + " in " + file_name_of(volume.path) + ": " + error);
      out.clear();
      return false;
    }
    if (read_mark_base) *read_mark_base = volume.read_mark_bases[static_cast<std::size_t>(index)];
    return true;
  }
  return false;
}

std::string volumes_looked_in(std::span<const ArchiveVolume> volumes) {
  std::string out;
  for (auto it = volumes.rbegin(); it != volumes.rend(); ++it)  // the order of a lookup
    if (it->present) out += (out.empty() ? "" : ", ") + it->path;
  return out.empty() ? "no archive of this kind is open" : out;
}

// Tells whether a picture is known at all, which load_picture's kNoHandle does not, as that also
// stands for a listed or damaged one.
bool picture_in_archives(const Archives& archives, std::string_view name) {
  if (picture_listed_by_name(archives, name)) return true;
  for (const ArchiveVolume& volume : archives.pictures)
    if (find_archive_entry(volume, name) >= 0) return true;
  return false;
}

bool picture_listed_by_name(const Archives& archives, std::string_view name) {
  return find_archive_entry(archives.picture_names, name) >= 0;
}

// kNoHandle has three causes: the name is in the picture-name archive, no volume has it, or its
// entry is damaged. Only the last is reported. A listed name is turned away even when a volume
// holds a picture of that name too.
int load_picture(const Archives& archives, std::string_view name, kit::ImageTable& images, kit::Reporter& reporter) {
  if (picture_listed_by_name(archives, name)) return kit::kNoHandle;
  for (int v = 4; v >= 1; --v) {
    const ArchiveVolume& volume = archives.pictures[static_cast<std::size_t>(v - 1)];
    const int index = find_archive_entry(volume, name);
    if (index < 0) continue;
    std::vector<std::uint8_t> entry;
    std::string error;
    kit::Image image;
    // The decoder runs only when the read succeeded, so `error` holds the message of the step that
    // failed.
    if (!read_archive_entry(volume, index, entry, error) || !decode_picture(entry, image, error)) {
      kit::report(reporter, "GRA " + std::string(name) + " in " + file_name_of(volume.path) + ": " + error);
      return kit::kNoHandle;
    }
    return kit::adopt_image(images, std::move(image));
  }
  return kit::kNoHandle;
}

bool graphic_exists(const Archives& archives, std::string_view name,
                    const std::function<bool(std::string_view)>& set_listed) {
  if (name.empty()) return false;
  // The set list may be an empty function, hence the test before the call. A '#' name it does not
  // know is still looked for in the archives.
  if (name.front() == '#' && set_listed && set_listed(name)) return true;
  const std::string upper = kit::sjis_upper(name);
  // A four-byte name starting with S in either case, such as "s01a", counts as existing without
  // any lookup.
  if (upper.front() == 'S' && upper.size() == 4) return true;
  if (picture_listed_by_name(archives, upper)) return true;
  for (const ArchiveVolume& volume : archives.pictures)
    if (find_archive_entry(volume, upper) >= 0) return true;
  return false;
}

// At least two digits: 5 gives "M05" and 123 gives "M123". The buffer holds any int, the longest
// result being 12 characters and the closing zero.
std::string music_entry_name(int number) {
  char name[16];
  std::snprintf(name, sizeof name, "M%02d", number);
  return name;
}

// Gives the place of the music in the archive, not its bytes. `out` is left unchanged on false,
// and a number that is not in the archive is not reported.
bool find_music_entry(const Archives& archives, int number, MusicEntry& out, kit::Reporter& reporter) {
  if (!archives.music_archive) return false;
  const std::string name = music_entry_name(number);
  const int index = find_archive_entry(archives.music, name);
  if (index < 0) return false;
  const auto i = static_cast<std::size_t>(index);
  const std::uint64_t offset = archives.music.offsets[i];
  const std::uint64_t size = archives.music.sizes[i];
  // Measured against the file size noted when the archive was opened, so the file is not opened
  // here; the offset is tested first to keep the subtraction from wrapping.
  if (offset > archives.music.file_size || size > archives.music.file_size - offset) {
    kit::report(reporter, "MUSIC " + name + ": entry of " + std::to_string(size) + " bytes at " +
                              std::to_string(offset) + " passes the end of " + file_name_of(archives.music.path));
    return false;
  }
  out = MusicEntry{archives.music.path, archives.music.offsets[i], archives.music.sizes[i]};
  return true;
}

}  // namespace quor
