// quor-arc: lists, extracts, packs and verifies the game's resource archives.
//
//   quor-arc list ARCHIVE
//   quor-arc extract ARCHIVE [-o DIR] [--png]
//   quor-arc pack --kind scripts|pictures|picture-names|music -o OUT FILE...
//   quor-arc verify ARCHIVE
//
// The kind of an existing archive follows from its file name (qx_scr*,
// qx_gra*, qx_jpg*, qx_bgm*) or else from its header; --kind overrides both.
// Scripts are scrambled with the engine's default key unless --key gives
// another 16 ASCII characters.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>

#include "kit/files.h"
#include "kit/sjis.h"
#include "resources/archive.h"
#include "resources/archive_pack.h"
#include "resources/picture.h"
#include "resources/png_io.h"

namespace fs = std::filesystem;
using namespace quor;

namespace {

using Bytes = std::vector<std::uint8_t>;

// These names must match the lists given to CLI::IsMember in add_archive_options and pack's
// options: open_archive and pack look the kind up with at(), which throws on a name missing here.
const std::map<std::string, ArchiveKind> kKindNames = {{"scripts", ArchiveKind::Scripts},
                                                       {"pictures", ArchiveKind::Pictures},
                                                       {"picture-names", ArchiveKind::PictureNames},
                                                       {"music", ArchiveKind::Music}};

// Changes only the letters A to Z, independent of locale; other bytes, such as those of UTF-8
// characters, pass through unchanged.
std::string lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// The name is tried first and ignores case and folder: "QX_GRA01.DAT" becomes "qx_gra01.dat" and
// gives Pictures without the file being opened. The header is read only when no prefix matches.
ArchiveKind guess_kind(const fs::path& path) {
  const std::string name = lower(path.filename().string());
  if (name.starts_with("qx_scr")) return ArchiveKind::Scripts;
  if (name.starts_with("qx_gra")) return ArchiveKind::Pictures;
  if (name.starts_with("qx_jpg")) return ArchiveKind::PictureNames;
  if (name.starts_with("qx_bgm")) return ArchiveKind::Music;
  std::ifstream in(path, std::ios::binary);
  // Zeroed so that a file that is missing or shorter than four bytes matches neither test below
  // and falls through to Pictures.
  char header[4] = {};
  in.read(header, 4);
  // The order decides: a header with 'M' third and '0' fourth counts as scripts. PictureNames
  // never comes from the header, so such an archive under another name needs --kind.
  if (header[3] == '0') return ArchiveKind::Scripts;
  if (header[2] == 'M') return ArchiveKind::Music;
  return ArchiveKind::Pictures;
}

// Filled in by CLI11 through references held from add_archive_options, so an instance must stay
// alive until parsing is done. The list command offers no --key and keeps the default.
struct ArchiveOptions {
  std::string path;
  std::string kind;  // empty: guessed
  std::string key = std::string(kDefaultScrambleKey);
};

// Common first step of list, extract and verify. It prints its own message on failure, so callers
// only return 1; the out parameters are meant for use only after true. The key is parsed for every
// kind, so a malformed --key stops even a picture archive from opening.
bool open_archive(const ArchiveOptions& options, ArchiveKind& kind, ArchiveVolume& volume, ScrambleKey& key) {
  kind = options.kind.empty() ? guess_kind(options.path) : kKindNames.at(options.kind);
  const auto parsed = parse_scramble_key(options.key);
  if (!parsed) {
    std::cerr << "quor-arc: the key must be 16 printable ASCII characters\n";
    return false;
  }
  key = *parsed;
  std::string error;
  if (!read_archive_index(options.path, kind, volume, error)) {
    std::cerr << "quor-arc: " << options.path << ": " << error << "\n";
    return false;
  }
  return true;
}

// A file name for an entry name: UTF-8, with nothing that leaves the folder.
std::string safe_file_name(const std::string& sjis_name) {
  // Converted before the replacement below, because the second byte of a Shift_JIS character can
  // equal a backslash (0x5C). In UTF-8 every byte of a multi-byte character is 0x80 or above, so
  // only real separators and control characters match. "a/b" becomes "a_b".
  std::string name = kit::sjis_to_utf8(sjis_name);
  for (char& c : name)
    if (c == '/' || c == '\\' || (static_cast<unsigned char>(c) < 0x20)) c = '_';
  // An empty name becomes "_" and ".." becomes "_..".
  if (name.empty() || name == "." || name == "..") name = "_" + name;
  return name;
}

int list_archive(const ArchiveOptions& options) {
  ArchiveKind kind;
  ArchiveVolume volume;
  ScrambleKey key;
  if (!open_archive(options, kind, volume, key)) return 1;
  // Only script archives get the fourth column, and read_mark_bases is indexed only for them.
  const bool scripts = kind == ArchiveKind::Scripts;
  std::printf("%-24s %10s %10s%s\n", "NAME", "SIZE", "OFFSET", scripts ? "  READ-MARK BASE" : "");
  for (std::size_t i = 0; i < volume.names.size(); ++i) {
    std::printf("%-24s %10u %10u", kit::sjis_to_utf8(volume.names[i]).c_str(), volume.sizes[i], volume.offsets[i]);
    if (scripts) std::printf("  %14d", volume.read_mark_bases[i]);
    std::printf("\n");
  }
  return 0;
}

// Checks one entry the way the engine would read it; empty when it is good.
std::string check_entry(ArchiveKind kind, Bytes& entry, const ScrambleKey& key, kit::Image* picture) {
  std::string error;
  switch (kind) {
    case ArchiveKind::Scripts: {
      // Descrambles in place, so the caller's buffer no longer holds the stored bytes afterwards.
      descramble_script_entry(entry, key);
      ScriptEntry parts;
      if (!parse_script_entry(entry, parts, error)) return error;
      return {};
    }
    case ArchiveKind::Pictures: {
      kit::Image image;
      if (!decode_picture(entry, image, error)) return error;
      // Handed over only after a successful decode; verify passes null because it needs just the
      // verdict.
      if (picture) *picture = std::move(image);
      return {};
    }
    case ArchiveKind::Music:
      // The size test comes first so that the four index reads stay in range. An entry of 47 bytes
      // fails even when it begins with WADY.
      if (entry.size() < 48 || entry[0] != 'W' || entry[1] != 'A' || entry[2] != 'D' || entry[3] != 'Y')
        return "does not start with a WADY header";
      return {};
    // There is no content check for this kind, so verify reports only entries that cannot be read.
    case ArchiveKind::PictureNames:
      return {};
  }
  return {};
}

// The png flag matters only for pictures; other kinds keep their own extension whatever it says.
const char* extension_of(ArchiveKind kind, bool png) {
  switch (kind) {
    case ArchiveKind::Scripts: return ".CMP";
    case ArchiveKind::Pictures: return png ? ".png" : ".qpic";
    case ArchiveKind::Music: return ".wady";
    case ArchiveKind::PictureNames: return ".bin";
  }
  return "";
}

// A bad entry is reported and skipped so that the rest still come out; one failure is enough for
// exit status 1.
int extract_archive(const ArchiveOptions& options, const std::string& out_dir, bool png) {
  ArchiveKind kind;
  ArchiveVolume volume;
  ScrambleKey key;
  if (!open_archive(options, kind, volume, key)) return 1;
  std::error_code ec;
  fs::create_directories(out_dir, ec);
  int failures = 0;
  for (std::size_t i = 0; i < volume.names.size(); ++i) {
    const std::string shown = kit::sjis_to_utf8(volume.names[i]);
    Bytes entry;
    std::string error;
    if (!read_archive_entry(volume, static_cast<int>(i), entry, error)) {
      std::cerr << "quor-arc: " << shown << ": " << error << "\n";
      ++failures;
      continue;
    }
    // The extension is appended, not substituted: "A.B" in a script archive becomes "A.B.CMP".
    // make_entry strips just the last extension, so packing that file gives "A.B" again.
    const fs::path target = fs::path(out_dir) / (safe_file_name(volume.names[i]) + extension_of(kind, png));
    bool written;
    if (kind == ArchiveKind::Pictures && png) {
      kit::Image image;
      // PNG output needs the decoded image, so check_entry does the decoding here. Its message, if
      // any, replaces error below, since write_png_file was then not called.
      const std::string problem = check_entry(kind, entry, key, &image);
      written = problem.empty() && write_png_file(target.string(), image, error);
      if (!problem.empty()) error = problem;
    } else {
      // Without PNG conversion the content is not parsed or decoded, so an entry that verify calls
      // bad can still be written out for inspection.
      if (kind == ArchiveKind::Scripts) descramble_script_entry(entry, key);
      written = kit::write_file(target, entry);
      if (!written) error = "cannot be written";
    }
    if (!written) {
      std::cerr << "quor-arc: " << shown << ": " << error << "\n";
      ++failures;
    }
  }
  return failures ? 1 : 0;
}

// Bad entries and the closing count go to stdout as the result of the command; only a failure to
// open the archive goes to stderr.
int verify_archive(const ArchiveOptions& options) {
  ArchiveKind kind;
  ArchiveVolume volume;
  ScrambleKey key;
  if (!open_archive(options, kind, volume, key)) return 1;
  int failures = 0;
  for (std::size_t i = 0; i < volume.names.size(); ++i) {
    Bytes entry;
    std::string error;
    // After a successful read, error takes the verdict of check_entry, where empty means good.
    // After a failed read it keeps the reader's message, so one test below covers both cases.
    if (read_archive_entry(volume, static_cast<int>(i), entry, error)) error = check_entry(kind, entry, key, nullptr);
    if (!error.empty()) {
      std::cout << "bad " << kit::sjis_to_utf8(volume.names[i]) << ": " << error << "\n";
      ++failures;
    }
  }
  std::cout << volume.names.size() << " entries, " << failures << " bad\n";
  return failures ? 1 : 0;
}

// One input file as an entry: named by its file name without extension;
// pictures given as PNG are encoded, other picture files must already be
// entries that decode.
bool make_entry(ArchiveKind kind, const fs::path& file, PackEntry& entry) {
  std::size_t bad = 0;
  const auto name = kit::utf8_to_sjis(file.stem().string(), &bad);
  if (!name) {
    std::cerr << "quor-arc: " << file << ": the name has no Shift_JIS form\n";
    return false;
  }
  entry.name = *name;
  std::string error;
  // The extension is compared in lower case, so "X.PNG" is encoded too. For other kinds a .png
  // file is taken as raw bytes.
  if (kind == ArchiveKind::Pictures && lower(file.extension().string()) == ".png") {
    kit::Image image;
    if (!read_png_file(file.string(), image, error)) {
      std::cerr << "quor-arc: " << error << "\n";
      return false;
    }
    entry.data = encode_picture(image);
    return true;
  }
  auto data = kit::read_file(file);
  if (!data) {
    std::cerr << "quor-arc: " << file << " cannot be read\n";
    return false;
  }
  entry.data = std::move(*data);
  if (kind == ArchiveKind::Pictures) {
    // The decoded image is thrown away: decoding only proves that the file is a picture entry, and
    // its bytes are packed as read.
    kit::Image image;
    if (!decode_picture(entry.data, image, error)) {
      std::cerr << "quor-arc: " << file << " is neither a PNG nor a picture entry: " << error << "\n";
      return false;
    }
  }
  return true;
}

// Everything is built in memory and the output is written last, so a bad key, input file or
// packing error leaves an existing archive at that path untouched.
int pack(const std::string& kind_name, const std::string& out, const std::string& key_text,
         const std::vector<std::string>& files) {
  const ArchiveKind kind = kKindNames.at(kind_name);
  const auto key = parse_scramble_key(key_text);
  if (!key) {
    std::cerr << "quor-arc: the key must be 16 printable ASCII characters\n";
    return 1;
  }
  std::vector<PackEntry> entries(files.size());
  // Entry i comes from file i, so the command-line order becomes the index order. The first bad
  // file ends the run, unlike extract, which carries on.
  for (std::size_t i = 0; i < files.size(); ++i)
    if (!make_entry(kind, files[i], entries[i])) return 1;
  Bytes archive;
  std::string error;
  if (!pack_archive(kind, entries, *key, archive, error)) {
    // The packer's message is converted like an entry name, from Shift_JIS to UTF-8.
    std::cerr << "quor-arc: " << kit::sjis_to_utf8(error) << "\n";
    return 1;
  }
  if (!kit::write_file(out, archive)) {
    std::cerr << "quor-arc: " << out << " cannot be written\n";
    return 1;
  }
  return 0;
}

void add_archive_options(CLI::App* command, ArchiveOptions& options, bool with_key) {
  command->add_option("archive", options.path, "Archive file")->required()->check(CLI::ExistingFile);
  command->add_option("--kind", options.kind, "Archive kind (default: from the file name or header)")
      ->check(CLI::IsMember({"scripts", "pictures", "picture-names", "music"}));
  if (with_key) command->add_option("--key", options.key, "Script scrambling key (16 ASCII characters)");
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Lists, extracts, packs and verifies resource archives"};
  // Exactly one command must be given, so one of the tests after parsing matches.
  app.require_subcommand(1);
  app.set_help_all_flag("--help-all", "Print the help of every command and exit");

  // Each command binds its own variables, so options given to one cannot affect another.
  ArchiveOptions list_options;
  auto* list = app.add_subcommand("list", "Name, size, offset (and read-mark base) of every entry");
  add_archive_options(list, list_options, false);

  ArchiveOptions extract_options;
  std::string out_dir = ".";
  bool png = false;
  auto* extract = app.add_subcommand("extract", "Write every entry to a file (scripts descrambled)");
  add_archive_options(extract, extract_options, true);
  extract->add_option("-o,--output", out_dir, "Folder for the files");
  extract->add_flag("--png", png, "Write pictures as PNG files");

  std::string kind = "pictures";
  std::string out_file;
  std::string key = std::string(kDefaultScrambleKey);
  std::vector<std::string> files;
  auto* pack_command = app.add_subcommand("pack", "Build an archive from files");
  pack_command->add_option("--kind", kind, "Archive kind")
      ->required()
      ->check(CLI::IsMember({"scripts", "pictures", "picture-names", "music"}));
  pack_command->add_option("-o,--output", out_file, "Archive to write")->required();
  pack_command->add_option("--key", key, "Script scrambling key (16 ASCII characters)");
  pack_command->add_option("files", files, "Entries in index order")->required()->check(CLI::ExistingFile);

  ArchiveOptions verify_options;
  auto* verify = app.add_subcommand("verify", "Check that every entry reads and decodes");
  add_archive_options(verify, verify_options, true);

  // Returns from main by itself for --help and for usage errors, so the code below runs only with
  // options that passed their checks.
  CLI11_PARSE(app, argc, argv);
  // A subcommand converts to true when it was the one given on the command line.
  if (*list) return list_archive(list_options);
  if (*extract) return extract_archive(extract_options, out_dir, png);
  if (*pack_command) return pack(kind, out_file, key, files);
  if (*verify) return verify_archive(verify_options);
  return 1;
}
