// quor-save: looks into save files.
//
//   quor-save info FILE [--config _CONFIG.QRX]    JSON: kind, size, checksum or contents
//   quor-save thumb FILE OUT.png --config _CONFIG.QRX
//   quor-save check FILE...  [--config _CONFIG.QRX]  exit status 1 when one is damaged
//
// A file named "save00.sav" (or of the system save's size, under another
// name) is a system save; anything else a slot. Without the configuration a
// slot's thumbnail is taken to be one row of whatever the size leaves. The
// texts of a slot are Shift_JIS, or UTF-8 when "quor.toml" beside the given
// configuration chooses the Western text mode.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>

#include "kit/bytes.h"
#include "kit/files.h"
#include "kit/sjis.h"
#include "kit/utf8.h"
#include "player/save_format.h"
#include "resources/config.h"
#include "resources/png_io.h"
#include "resources/text_language.h"
#include "state/variables.h"

using namespace quor;
using nlohmann::json;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Reports on save files as JSON, as one status line per file, or as a PNG of the thumbnail. Each
// command loads the bytes with read_input and then has thumbnail_shape fill a Shape, because the
// expected length of a slot depends on its thumbnail's width and height. info and check pass both
// to examine, which returns a problem text that is empty when nothing is wrong; thumb copies the
// pixels itself. The checks of a system save do not use the Shape.
struct Shape {
  int width = 0, height = 0;
  bool from_config = false;
  bool unicode = false;  // a Western game's saves hold UTF-8 text
};

// The name wins over the size: a truncated "save00.sav" is still a system save and gets reported
// as one of the wrong size. Any other name starting with "SAVE" is a slot even at exactly
// kSystemSaveSize; the size decides only for names without that prefix. rfind with position 0
// matches at the start of the name alone.
bool is_system_save(const std::string& path, const Bytes& bytes) {
  const std::string name = kit::sjis_upper(std::filesystem::path(path).filename().string());
  return name == "SAVE00.SAV" || (name.rfind("SAVE", 0) != 0 && bytes.size() == kSystemSaveSize);
}

// The thumbnail size: the configuration's, or one row of what the size
// leaves for it.
bool thumbnail_shape(const std::string& config_path, std::size_t file_size, Shape& out, std::string& error) {
  // A size from the configuration is independent of the file's length, so a slot of the wrong
  // length can be told apart. The fallback below fits the shape to the file instead.
  if (!config_path.empty()) {
    GameConfig config;
    if (!load_game_config(config_path, config)) {
      error = config_path + " cannot be read";
      return false;
    }
    thumbnail_size(config, out.width, out.height);
    out.from_config = true;
    // The game's language file beside its configuration tells a Western game's UTF-8 text.
    const auto folder = std::filesystem::path(config_path).parent_path();
    // A bare "_CONFIG.QRX" has an empty parent path, so "." is searched in its place. If no
    // language file is found, unicode stays false; problems inside one are printed but do not make
    // the call fail.
    if (const auto language_path = kit::find_file_any_case(folder.empty() ? "." : folder, kTextLanguageFileName)) {
      std::vector<std::string> problems;
      out.unicode = text_is_utf8(load_text_language(language_path->string(), problems));
      for (const std::string& problem : problems)
        std::cerr << "quor-save: " << language_path->string() << ": " << problem << "\n";
    }
    return true;
  }
  const std::size_t fixed = kSlotHeaderSize + kSlotBanksSize;
  // The size test must come first, since the unsigned subtraction would wrap for a file shorter
  // than the fixed parts. With 4000 bytes left over the shape is 1000 x 1; with 4002, which is no
  // multiple of 4, it is 0 x 1.
  const std::size_t pixels = file_size >= fixed && (file_size - fixed) % 4 == 0 ? (file_size - fixed) / 4 : 0;
  // The cap of 1073741824 keeps the count of a huge file within the range of int.
  out.width = static_cast<int>(std::min<std::size_t>(pixels, 1u << 30));
  out.height = 1;
  return true;
}

// A save's text for JSON: Shift_JIS converted, or UTF-8 with every byte
// that is not UTF-8 shown as U+FFFD (the file is outside data).
std::string utf8(const std::string& text, bool unicode) {
  // The JSON library's dump() throws on strings that are not valid UTF-8, so text from a save has
  // to pass through here before it goes into a json value.
  if (!unicode) return kit::sjis_to_utf8(text);
  std::string out;
  // Each character is decoded and encoded again rather than copied, which is what replaces bad
  // bytes. The loop moves on by the length utf8_at reports, so that must be at least 1.
  for (std::size_t i = 0; i < text.size();) {
    int length = 1;
    kit::append_utf8(out, kit::utf8_at(text, i, length));
    i += static_cast<std::size_t>(length);
  }
  return out;
}

// Empty names are kept, so a position in the JSON array equals the index in the slot.
json utf8_list(const auto& names, bool unicode) {
  json out = json::array();
  for (const std::string& name : names) out.push_back(utf8(name, unicode));
  return out;
}

// Every non-zero variable of the slot, keyed by operand code.
json variables(const SlotGame& g) {
  // Starting from an object makes a slot without non-zero variables show {} rather than null.
  json out = json::object();
  // Leaving out zeros means that a missing code reads as 0. The key is the bank's base code plus
  // the index, in decimal: a 7 in g.v[3] is stored under the text of kCodeV + 3.
  auto put = [&](int code, long long value) {
    if (value != 0) out[std::to_string(code)] = value;
  };
  for (std::size_t i = 0; i < g.v.size(); ++i) put(kCodeV + static_cast<int>(i), g.v[i]);
  for (std::size_t i = 0; i < g.b.size(); ++i) put(kCodeB + static_cast<int>(i), g.b[i]);
  // The flags are read one by one through test_bit, and the bound is a literal, so g.f must hold
  // at least 10000 of them.
  for (int i = 0; i < 10000; ++i) put(kCodeF + i, test_bit(g.f, i) ? 1 : 0);
  for (std::size_t i = 0; i < g.d.size(); ++i) put(kCodeD + static_cast<int>(i), g.d[i]);
  for (std::size_t i = 0; i < g.r.size(); ++i) put(kCodeR + static_cast<int>(i), g.r[i]);
  for (std::size_t i = 0; i < g.s.size(); ++i) put(kCodeS + static_cast<int>(i), g.s[i]);
  for (std::size_t i = 0; i < g.l.size(); ++i) put(kCodeL + static_cast<int>(i), g.l[i]);
  return out;
}

json slot_contents(const SlotGame& g, bool u) {
  json backlog = json::array();
  for (const BacklogEntry& entry : g.backlog)
    backlog.push_back(
        {{"scene", utf8(entry.scene, u)}, {"voices", utf8(entry.voices, u)}, {"text", utf8(entry.text, u)}});
  return {
      {"summary", utf8(g.summary, u)},
      {"story_script", utf8(g.story_script, u)},
      {"call_scripts", utf8_list(g.call_scripts, u)},
      {"background", utf8(g.background, u)},
      {"overlay", utf8(g.overlay, u)},
      {"rule", utf8(g.rule, u)},
      {"sprites", utf8_list(g.sprites, u)},
      {"speaker", utf8(g.speaker, u)},
      {"last_voice", utf8(g.last_voice, u)},
      {"page_lines", utf8(g.page_lines, u)},
      {"names", utf8_list(g.names, u)},
      {"loop_effect", utf8(g.loop_effect, u)},
      {"objects", utf8_list(g.objects, u)},
      {"face", utf8(g.face, u)},
      {"backlog", backlog},
      {"variables", variables(g)},
  };
}

// What is wrong with the file, or empty; `out` gets what info shows.
std::string examine(const std::string& path, const Bytes& bytes, const Shape& shape, json& out) {
  out["file"] = path;
  out["size"] = bytes.size();
  if (is_system_save(path, bytes)) {
    out["kind"] = "system";
    out["expected_size"] = kSystemSaveSize;
    out["size_ok"] = bytes.size() == kSystemSaveSize;
    // Nothing past this point may run on a file of another size, because the checksum code reads
    // at fixed offsets. The number in the text is written by hand and has to follow
    // kSystemSaveSize.
    if (bytes.size() != kSystemSaveSize) return "size " + std::to_string(bytes.size()) + ", not 68629";
    const std::uint32_t stored = kit::read_u32(bytes, kSystemChecksumAt);
    // The sum covers just the bytes in front of the stored checksum, so the stored value does not
    // enter into it.
    const std::uint32_t made = save_checksum(std::span(bytes).first(kSystemChecksumAt));
    char text[16];
    std::snprintf(text, sizeof text, "%08X", stored);
    out["checksum"] = text;
    out["checksum_ok"] = stored == made;
    return stored == made ? "" : "checksum does not hold";
  }
  out["kind"] = "slot";
  out["expected_size"] = slot_file_size(shape.width, shape.height);
  out["size_ok"] = bytes.size() == slot_file_size(shape.width, shape.height);
  // A shape derived from the file's length is not the real picture size, so it is left out of the
  // report.
  if (shape.from_config) out["thumbnail"] = {shape.width, shape.height};
  SlotGame game;
  const std::string problem = read_slot_file(bytes, shape.width, shape.height, game);
  // A slot that failed to parse may be partly filled, so its contents are not shown.
  if (problem.empty()) out["contents"] = slot_contents(game, shape.unicode);
  return problem;
}

bool read_input(const std::string& path, Bytes& out) {
  auto bytes = kit::read_file(path);
  if (!bytes) {
    std::cerr << "quor-save: " << path << " cannot be read\n";
    return false;
  }
  out = std::move(*bytes);
  return true;
}

// Damage does not change the exit status here: it is told by "damaged" and "problem" in the JSON.
// Status 1 means that the file or the configuration could not be read.
int info(const std::string& path, const std::string& config) {
  Bytes bytes;
  Shape shape;
  std::string error;
  if (!read_input(path, bytes)) return 1;
  if (!thumbnail_shape(config, bytes.size(), shape, error)) {
    std::cerr << "quor-save: " << error << "\n";
    return 1;
  }
  json out;
  const std::string problem = examine(path, bytes, shape, out);
  out["damaged"] = !problem.empty();
  if (!problem.empty()) out["problem"] = problem;
  std::cout << out.dump(2) << "\n";
  return 0;
}

int thumb(const std::string& path, const std::string& png, const std::string& config) {
  Bytes bytes;
  Shape shape;
  std::string error;
  if (!read_input(path, bytes)) return 1;
  if (!thumbnail_shape(config, bytes.size(), shape, error)) {
    std::cerr << "quor-save: " << error << "\n";
    return 1;
  }
  // This is the function's bounds check for the copy loop below, which reads 4 bytes per pixel
  // from kSlotHeaderSize on. is_system_save is not asked; the length alone decides.
  if (bytes.size() != slot_file_size(shape.width, shape.height) || shape.width <= 0 || shape.height <= 0) {
    std::cerr << "quor-save: " << path << " is not a slot file with a " << shape.width << " x " << shape.height
              << " thumbnail\n";
    return 1;
  }
  kit::Image image;
  image.width = shape.width;
  image.height = shape.height;
  image.pixels.resize(static_cast<std::size_t>(shape.width) * static_cast<std::size_t>(shape.height));
  // Pixel i lies 4 * i bytes after the header, in the order the image uses. The OR sets the top
  // byte: 0x00123456 becomes 0xFF123456.
  for (std::size_t i = 0; i < image.pixels.size(); ++i)
    image.pixels[i] = kit::read_u32(bytes, kSlotHeaderSize + 4 * i) | 0xFF000000u;  // shown opaque, as the save screen does
  if (!write_png_file(png, image, error)) {
    std::cerr << "quor-save: " << error << "\n";
    return 1;
  }
  return 0;
}

// Returns 0 when all files are fine, 1 when one is damaged or unreadable, and 2 when the
// configuration fails. An unreadable file is counted and the rest are still checked, while a bad
// configuration ends the run, as it applies to every file.
int check(const std::vector<std::string>& paths, const std::string& config) {
  int damaged = 0;
  for (const std::string& path : paths) {
    Bytes bytes;
    Shape shape;
    std::string error;
    if (!read_input(path, bytes)) {
      ++damaged;
      continue;
    }
    if (!thumbnail_shape(config, bytes.size(), shape, error)) {
      std::cerr << "quor-save: " << error << "\n";
      return 2;
    }
    json ignored;
    const std::string problem = examine(path, bytes, shape, ignored);
    std::printf("%s: %s\n", path.c_str(), problem.empty() ? "ok" : problem.c_str());
    if (!problem.empty()) ++damaged;
  }
  return damaged == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Looks into save files: the system save \"save00.sav\" and the slot files"};
  app.require_subcommand(1);
  app.set_help_all_flag("--help-all", "Print the help of every command and exit");
  // config stays empty when the option is not given, which is what selects the fallback in
  // thumbnail_shape.
  std::string file, png, config;
  std::vector<std::string> files;

  auto* info_command = app.add_subcommand("info", "JSON: kind, size, checksum; a slot's summary, strings, backlog, variables");
  info_command->add_option("file", file, "save file")->required();
  info_command->add_option("--config", config, "_CONFIG.QRX of the game (the thumbnail size)");

  auto* thumb_command = app.add_subcommand("thumb", "a slot's thumbnail as PNG");
  thumb_command->add_option("file", file, "slot file")->required();
  thumb_command->add_option("output", png, "PNG file to write")->required();
  // Required here alone, because the fallback shape would put all pixels into a picture one row
  // high.
  thumb_command->add_option("--config", config, "_CONFIG.QRX of the game (the thumbnail size)")->required();

  auto* check_command = app.add_subcommand("check", "exit status 1 when a file is damaged");
  check_command->add_option("files", files, "save files")->required();
  check_command->add_option("--config", config, "_CONFIG.QRX of the game (the thumbnail size)");

  CLI11_PARSE(app, argc, argv);
  if (*info_command) return info(file, config);
  if (*thumb_command) return thumb(file, png, config);
  if (*check_command) return check(files, config);
  return 1;
}
