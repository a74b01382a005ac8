// quordc: turns compiled scripts back into sources.
//
//   quordc [-o OUTDIR] [--encoding sjis|utf8] [--def PATH] [--key KEY] FILE.CMP|ARCHIVE...
//
// A Unicode script (marked in its header) is always written as UTF-8.
//
// An input is a compiled script, or a scripts archive (recognised by its
// header), whose entries are descrambled and each written as NAME.S. A
// compiled script FILE.CMP gives FILE.S, beside it or in OUTDIR. Every source
// written is compiled again and compared with the input; notes on lines that
// cannot come back the same are printed, and the exit status is 1 when any
// input could not be read or any script does not come back byte for byte.
#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "kit/files.h"
#include "kit/sjis.h"
#include "resources/archive.h"
#include "script/decompiler.h"
#include "script/source.h"

namespace fs = std::filesystem;

namespace {

// A scripts archive starts with "QX"; a compiled script with its body size,
// which would have to be over 800 MB to spell that.
bool looks_like_archive(const std::vector<std::uint8_t>& bytes) {
  return bytes.size() >= 2 && bytes[0] == 'Q' && bytes[1] == 'X';
}

fs::path source_name_for(const fs::path& compiled) {
  std::string name = compiled.filename().string();
  if (name.size() >= 3 && quor::kit::sjis_upper(name.substr(name.size() - 3)) == "CMP") {
    return name.substr(0, name.size() - 3) + "S";
  }
  return name + ".S";
}

struct Settings {
  std::string out_dir;
  bool utf8 = false;
  quor::DecompileOptions options;
  quor::ScrambleKey key = quor::default_scramble_key();
};

// Decompiles one script and writes its source; false on any failure.
bool decompile_one(const std::string& label, std::span<const std::uint8_t> bytes, const fs::path& target,
                   const Settings& settings) {
  quor::DecompileResult result;
  if (quor::decompile_script(bytes, settings.options, result) != 0) {
    std::cerr << "quordc: " << label << ": not a compiled script\n";
    return false;
  }
  for (const auto& note : result.notes) {
    std::cerr << label;
    if (note.line >= 0) std::cerr << "(" << note.line << ")";
    std::cerr << ": " << note.text << "\n";
  }
  if (result.no_wait) std::cerr << label << ": compiled without page waits; compile it with --no-wait\n";
  if (!result.round_trips) std::cerr << label << ": the source written does not compile to the same bytes\n";
  if (result.unicode) std::cerr << label << ": a Unicode script, written as UTF-8; compile it with --encoding utf8 --unicode\n";
  // A Unicode script's source is UTF-8 already, whatever --encoding asks.
  std::string text = settings.utf8 && !result.unicode ? quor::kit::sjis_to_utf8(result.source) : result.source;
  if (!quor::kit::write_file(target, text)) {
    std::cerr << "quordc: " << target.string() << ": cannot write\n";
    return false;
  }
  return result.round_trips;
}

fs::path target_folder(const fs::path& input, const Settings& settings) {
  return settings.out_dir.empty() ? input.parent_path() : fs::path(settings.out_dir);
}

bool decompile_archive(const fs::path& path, const Settings& settings) {
  quor::ArchiveVolume volume;
  std::string error;
  if (!quor::read_archive_index(path.string(), quor::ArchiveKind::Scripts, volume, error)) {
    std::cerr << "quordc: " << path.string() << ": " << error << "\n";
    return false;
  }
  bool ok = true;
  for (std::size_t i = 0; i < volume.names.size(); ++i) {
    std::vector<std::uint8_t> entry;
    std::string label = path.string() + ":" + quor::kit::sjis_to_utf8(volume.names[i]);
    if (!quor::read_archive_entry(volume, static_cast<int>(i), entry, error)) {
      std::cerr << "quordc: " << label << ": " << error << "\n";
      ok = false;
      continue;
    }
    quor::descramble_script_entry(entry, settings.key);
    // Entry names are Shift_JIS; file names on this system are UTF-8.
    fs::path target = target_folder(path, settings) / (quor::kit::sjis_to_utf8(volume.names[i]) + ".S");
    ok = decompile_one(label, entry, target, settings) && ok;
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Turns compiled scripts (.CMP, or a scripts archive) back into sources"};
  Settings settings;
  std::string encoding = "sjis";
  std::string def_path;
  std::string key_text;
  std::vector<std::string> inputs;
  app.add_option("-o,--output", settings.out_dir, "Folder for the sources (default: beside each input)");
  app.add_option("--encoding", encoding, "Encoding of the sources written")->check(CLI::IsMember({"sjis", "utf8"}));
  app.add_option("--def", def_path, "The global define script the scripts were compiled with (Shift_JIS)");
  app.add_option("--key", key_text, "The 16-character key of a scrambled scripts archive");
  app.add_option("inputs", inputs, "Compiled scripts and scripts archives")->required();
  CLI11_PARSE(app, argc, argv);
  settings.utf8 = encoding == "utf8";
  if (!key_text.empty()) {
    auto key = quor::parse_scramble_key(key_text);
    if (!key) {
      std::cerr << "quordc: the key must be 16 printable ASCII characters\n";
      return 1;
    }
    settings.key = *key;
  }
  if (!def_path.empty()) {
    const auto def = quor::kit::read_file_as_string(def_path);
    if (!def) {
      std::cerr << "quordc: " << def_path << ": cannot read\n";
      return 1;
    }
    settings.options.global_defines = quor::read_global_defines(*def);
  }
  if (!settings.out_dir.empty()) {
    std::error_code ec;
    fs::create_directories(settings.out_dir, ec);
  }

  bool ok = true;
  for (const auto& input : inputs) {
    fs::path path(input);
    const auto read = quor::kit::read_file(path);
    if (!read) {
      std::cerr << "quordc: " << input << ": cannot read\n";
      ok = false;
      continue;
    }
    const std::vector<std::uint8_t>& bytes = *read;
    if (looks_like_archive(bytes)) {
      ok = decompile_archive(path, settings) && ok;
    } else {
      ok = decompile_one(input, bytes, target_folder(path, settings) / source_name_for(path), settings) && ok;
    }
  }
  return ok ? 0 : 1;
}
