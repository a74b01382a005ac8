/*
 * Fills a Project from a source folder's game.toml and optional language file, and lists the
 * source files under its roots. read_project hands the same text to two readers, one for the
 * configuration bytes and one for the [build] table, and only then reads the language file, whose
 * check depends on the encoding setting. A setting that is absent leaves the output as it was, so
 * a fresh Project supplies the defaults. A failure returns false with a message and may leave the
 * output partly filled. list_sources relies on the roots and their order as read_project sets
 * them.
 */
#include "authoring/project.h"

#include <toml++/toml.h>

#include <algorithm>
#include <map>
#include <optional>

#include "kit/files.h"
#include "resources/archive.h"
#include "resources/config_guide.h"
#include "resources/config_text.h"
#include "resources/text_language.h"
#include "resources/toml_integer.h"

namespace fs = std::filesystem;

namespace quor::authoring {
namespace {

// An absent key succeeds and leaves `out` at its default. An empty string is accepted too, and
// list_sources then finds nothing for it. The ".." test looks at the whole text, so a name like
// "a..b" is refused as well.
bool read_folder(const toml::table& build, const char* key, std::string& out, std::string& error) {
  const toml::node* node = build.get(key);
  if (!node) return true;
  auto value = node->value<std::string>();
  if (!value || value->find("..") != std::string::npos) {
    error = std::string("[build] ") + key + ": expected a folder name inside the source folder";
    return false;
  }
  out = *value;
  return true;
}

bool read_folders(const toml::table& build, const char* key, std::array<std::string, kSoundFolders>& out,
                  std::string& error) {
  const toml::node* node = build.get(key);
  if (!node) return true;
  const toml::array* list = node->as_array();
  if (!list || list->size() > kSoundFolders) {
    error = std::string("[build] ") + key + ": expected a list of up to 3 folder names";
    return false;
  }
  // A given list replaces the defaults as a whole: voices = ["v"] becomes {"v", "", ""}, so the
  // default second and third folders are no longer searched.
  out = {};
  for (std::size_t i = 0; i < list->size(); ++i) {
    auto value = (*list)[i].value<std::string>();
    if (!value || value->find("..") != std::string::npos) {
      error = std::string("[build] ") + key + ": expected folder names inside the source folder";
      return false;
    }
    out[i] = *value;
  }
  return true;
}

// The source folder's language file, found in any letter case as the engine
// finds it beside the configuration.
std::optional<fs::path> find_language_file(const fs::path& source_dir) {
  // With the error code, a folder that cannot be opened gives an empty loop, which reads as having
  // no language file.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(source_dir, ec)) {
    std::string name = entry.path().filename().string();
    // The name is lowered before the comparison, so the constant has to be lower case to match.
    // The unsigned char parameter matters because tolower is undefined for negative values, which
    // bytes above 127 can be.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (name == kTextLanguageFileName && entry.is_regular_file(ec)) return entry.path();
  }
  return std::nullopt;
}

// Reads quor.toml with the engine's own reader: every problem the engine
// would report at start-up is an error here, since the engine would quietly
// fall back to a default the author did not ask for.
bool read_language_file(const fs::path& source_dir, Project& out, std::string& error) {
  const std::optional<fs::path> path = find_language_file(source_dir);
  // The language file is optional. `out` then keeps the empty bytes and the false `unicode` that
  // read_project set just before.
  if (!path) return true;
  std::vector<std::string> problems;
  const TextLanguage language = load_text_language(path->string(), problems);
  // Only the first problem is reported, so an author with several sees them one build at a time.
  if (!problems.empty()) {
    error = path->string() + ": " + problems.front();
    return false;
  }
  out.language_file = kit::read_file(*path).value_or(std::vector<std::uint8_t>{});
  out.unicode = text_is_utf8(language);
  // Needs out.build to be filled already, which is why read_project parses the [build] table
  // first.
  if (out.unicode && !out.build.utf8) {
    error = path->string() + ": a Western game's scripts are Unicode scripts, written in UTF-8: " +
            "[build] encoding must be \"utf8\"";
    return false;
  }
  return true;
}

}  // namespace

bool read_build_settings(std::string_view toml_text, BuildSettings& out, std::string& error) {
  toml::table table;
  try {
    // toml++ throws on a syntax error; catching it here keeps the bool and message convention for
    // callers.
    table = toml::parse(toml_text);
  } catch (const toml::parse_error& e) {
    error = "line " + std::to_string(e.source().begin.line) + ": " + std::string(e.description());
    return false;
  }
  const toml::node* node = table.get("build");
  // Without a [build] table every setting keeps its default.
  if (!node) return true;
  const toml::table* build = node->as_table();
  if (!build) {
    error = "build: expected a table";
    return false;
  }
  // Unknown keys are refused because a misspelt one, such as "picture", would otherwise leave the
  // default in force without a word. A new setting must be added here as well as read below.
  static const char* const kKnown[] = {"key",   "encoding", "scripts", "def",    "pictures", "picture_volume_mb",
                                       "music", "loose_music", "voices", "effects", "movies", "loose"};
  for (const auto& [key, value] : *build) {
    if (std::find(std::begin(kKnown), std::end(kKnown), key.str()) == std::end(kKnown)) {
      error = "[build] " + std::string(key.str()) + ": not a build setting";
      return false;
    }
  }
  if (const toml::node* key = build->get("key")) {
    auto text = key->value<std::string>();
    // The parsed key serves only as a check; the text itself is what gets stored.
    if (!text || !parse_scramble_key(*text)) {
      error = "[build] key: expected 16 printable ASCII characters";
      return false;
    }
    out.key = *text;
  }
  if (const toml::node* encoding = build->get("encoding")) {
    auto text = encoding->value<std::string>();
    if (!text || (*text != "utf8" && *text != "sjis")) {
      error = "[build] encoding: expected \"utf8\" or \"sjis\"";
      return false;
    }
    out.utf8 = *text == "utf8";
  }
  if (const toml::node* volume = build->get("picture_volume_mb")) {
    auto mb = toml_integer(volume);
    // The range is checked before the shift. The largest value, 4095, gives 4293918720 bytes, just
    // under 2^32.
    if (!mb || *mb < 0 || *mb > 4095) {
      error = "[build] picture_volume_mb: expected 0 (one volume) to 4095";
      return false;
    }
    out.picture_volume_bytes = static_cast<std::uint64_t>(*mb) << 20;
  }
  // The chain stops at the first failure, so `error` names that setting; folders read before it
  // are already stored.
  return read_folder(*build, "scripts", out.scripts, error) && read_folder(*build, "def", out.def, error) &&
         read_folder(*build, "pictures", out.pictures, error) && read_folder(*build, "music", out.music, error) &&
         read_folder(*build, "loose_music", out.loose_music, error) &&
         read_folders(*build, "voices", out.voices, error) && read_folders(*build, "effects", out.effects, error) &&
         read_folder(*build, "movies", out.movies, error) && read_folder(*build, "loose", out.loose, error);
}

bool read_project(const fs::path& source_dir, const std::vector<fs::path>& asset_dirs, Project& out,
                  std::string& error) {
  out.source_dir = source_dir;
  // The source folder goes first because list_sources lets the earlier root win when two hold the
  // same file name.
  out.roots = {source_dir};
  out.roots.insert(out.roots.end(), asset_dirs.begin(), asset_dirs.end());
  const fs::path description = source_dir / "game.toml";
  const auto text = kit::read_file_as_string(description);
  if (!text) {
    error = description.string() + ": cannot be read";
    return false;
  }
  std::string problem;
  // The second reader runs only if the first succeeds, so `problem` holds the reason of whichever
  // failed.
  if (!build_config_from_text(*text, out.config, problem) || !read_build_settings(*text, out.build, problem)) {
    error = description.string() + ": " + problem;
    return false;
  }
  // Cleared here because read_language_file returns early when there is no file; a Project used
  // again would otherwise keep the previous game's language.
  out.language_file.clear();
  out.unicode = false;
  if (!read_language_file(source_dir, out, error)) return false;
  out.config_warnings.clear();
  // Warnings are collected from the finished configuration and do not make the read fail.
  for (const std::string& warning : config_warnings(parse_game_config(out.config)))
    out.config_warnings.push_back(description.string() + ": warning: " + warning);
  return true;
}

std::vector<SourceFile> list_sources(const Project& project, const std::string& folder,
                                     const std::vector<std::string>& extensions) {
  std::map<std::string, SourceFile> found;  // by file name: sorted, first root wins
  // Joining an empty name to a root would list the root itself, so an unset folder has to stop
  // here.
  if (folder.empty()) return {};
  for (const fs::path& root : project.roots) {
    std::error_code ec;
    // A root without this folder sets the error code and yields no entries, so the search moves on
    // to the next root.
    for (const auto& entry : fs::directory_iterator(root / folder, ec)) {
      const std::string name = entry.path().filename().string();
      if (name.empty() || name[0] == '.' || !entry.is_regular_file(ec)) continue;
      std::string extension = entry.path().extension().string();
      // Only the extension is lowered: "A.PNG" passes a ".png" filter, while the name keeps its
      // case, so "A.png" and "a.png" are two separate entries.
      std::transform(extension.begin(), extension.end(), extension.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      if (!extensions.empty() && std::find(extensions.begin(), extensions.end(), extension) == extensions.end())
        continue;
      // try_emplace leaves an existing entry alone, which is what makes the first root win. The
      // shown path is built from the folder and name, with forward slashes on every platform.
      found.try_emplace(name, SourceFile{entry.path(), (fs::path(folder) / name).generic_string()});
    }
  }
  std::vector<SourceFile> files;
  for (auto& [name, file] : found) files.push_back(std::move(file));
  return files;
}

}  // namespace quor::authoring
