// quor-build as an author runs it: a source folder made here (the example
// game's pictures and music, scripts that use every kind of name, voices and
// effects encoded in the test) built into a game folder that plays without a
// report; rebuilt after edits to the same bytes a clean build makes, with
// only the changed sources made again; broken sources reported each with its
// file and line; loop points taken from a sidecar and from an Ogg comment.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <cmath>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "authoring/builder.h"
#include "authoring/project.h"
#include "kit/files.h"
#include "resources/archive.h"
#include "resources/config.h"
#include "resources/png_io.h"
#include "script/compiled.h"
#include "sound/wady.h"
#include "support/ogg_files.h"
#include "support/paths.h"
#include "support/process.h"

namespace quor {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> short_ogg(const std::vector<std::string>& comments = {}, int frames = 4000) {
  std::vector<float> tone(static_cast<std::size_t>(frames));
  for (int i = 0; i < frames; ++i) tone[static_cast<std::size_t>(i)] = 0.3f * static_cast<float>(std::sin(i * 0.05));
  return test::encode_ogg({tone}, 8000, comments);
}

void write(const fs::path& path, std::string_view text) {
  fs::create_directories(path.parent_path());
  ASSERT_TRUE(kit::write_file(path, text));
}

void write(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  fs::create_directories(path.parent_path());
  ASSERT_TRUE(kit::write_file(path, bytes));
}

// A small game: the example's configuration, pictures and music; a story
// that shows a background set, a sprite, plays a voice, an effect and music
// 1, and calls a second script at a label.
fs::path make_sources(const fs::path& dir) {
  const fs::path example = test::source_dir() / "games" / "example";
  fs::create_directories(dir);
  fs::copy(example / "pictures", dir / "pictures");
  fs::copy(example / "music", dir / "music");
  const std::string config = kit::read_file_as_string(example / "config.toml").value_or("");
  write(dir / "game.toml", config + "\n[build]\nencoding = \"utf8\"\nvoices = [\"cv\"]\neffects = [\"se\"]\n");
  write(dir / "scripts" / "_start.S",
        "@BG #ROOM,2\n@SPR MINA,1\n@CV V_MI001\n「こんにちは。」\n@SE SE_BELL\n@MUSIC 1\n@CALL sub:second\n@JMP _start\n");
  write(dir / "scripts" / "sub.S", "最初の行。\n:second\n二つ目の行。\n@RETURN\n");
  write(dir / "scripts" / "_sprset.S", "#RULE_SPR\n#MINA\nMINA\n");
  write(dir / "scripts" / "_bgset.S", "#RULE_BG\n#ROOM\nBG_ROOM\n");
  write(dir / "cv" / "V_MI001.ogg", short_ogg());
  write(dir / "se" / "SE_BELL.ogg", short_ogg());
  write(dir / "se" / "SE_SPARE.ogg", short_ogg());
  return dir;
}

test::CommandRun quor_build(const std::string& arguments) {
  return test::run_command("'" + (test::binary_dir() / "tools" / "quor-build").string() + "' " + arguments + " 2>&1");
}

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// Every file below `dir` by relative path, with its bytes.
std::map<std::string, std::vector<std::uint8_t>> tree(const fs::path& dir) {
  std::map<std::string, std::vector<std::uint8_t>> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    if (entry.is_regular_file())
      files[fs::relative(entry.path(), dir).generic_string()] = kit::read_file(entry.path()).value_or(std::vector<std::uint8_t>{});
  return files;
}

std::vector<std::string> names_of(const std::map<std::string, std::vector<std::uint8_t>>& files) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : files) names.push_back(name);
  return names;
}

TEST(BuildTool, TheBuiltGamePlaysWithoutAReportAndHoldsEveryKindOfFile) {
  const fs::path dir = test::fresh_temp_dir("build-plays");
  const fs::path sources = make_sources(dir / "src");
  const test::CommandRun run = quor_build(quoted(sources) + " -o " + quoted(dir / "game"));
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("11 sources (11 made)"), std::string::npos) << run.output;

  for (const char* file : {"_CONFIG.QRX", "qx_scr.qrx", "qx_gra.qrx", "qx_bgm.qrx", "qx_cv.qrx", "qx_cv/V_MI001.ogg",
                           "qx_se.qrx", "qx_se/SE_BELL.ogg"})
    EXPECT_TRUE(fs::is_regular_file(dir / "game" / file)) << file;
  EXPECT_EQ(kit::read_file(dir / "game" / "qx_cv" / "V_MI001.ogg"), kit::read_file(sources / "cv" / "V_MI001.ogg"));

  const test::CommandRun play = test::run_command(
      "'" + (test::binary_dir() / "tools" / "quor-headless").string() + "' --game " + quoted(dir / "game") +
      " --frames 200 2>&1");
  ASSERT_EQ(play.status, 0) << play.output;
  EXPECT_NE(play.output.find(", 0 reports"), std::string::npos) << play.output;

  // The script being written, tried on its own: the game starts there.
  const test::CommandRun from_sub = test::run_command(
      "'" + (test::binary_dir() / "tools" / "quor-headless").string() + "' --game " + quoted(dir / "game") +
      " --script sub --frames 30 --dump 20=" + quoted(dir / "sub.json") + " 2>&1");
  ASSERT_EQ(from_sub.status, 0) << from_sub.output;
  const auto state = nlohmann::json::parse(kit::read_file_as_string(dir / "sub.json").value_or(""), nullptr, false);
  EXPECT_EQ(state["script"]["name"], "SUB");
}

// Waits up to 60 seconds for `done`, looking every 100 ms.
bool wait_for(const std::function<bool()>& done) {
  for (int i = 0; i < 600; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

TEST(BuildTool, WatchBuildsAgainWhenASourceChanges) {
  const fs::path dir = test::fresh_temp_dir("build-watch");
  const fs::path sources = make_sources(dir / "src");
  const fs::path game = dir / "game";
  const test::CommandRun started =
      test::run_command("'" + (test::binary_dir() / "tools" / "quor-build").string() + "' " + quoted(sources) +
                        " -o " + quoted(game) + " --watch > " + quoted(dir / "log") + " 2>&1 & echo $!");
  const pid_t watcher = static_cast<pid_t>(std::atoi(started.output.c_str()));
  ASSERT_GT(watcher, 0) << started.output;
  const auto summaries = [&] {
    const std::string log = kit::read_file_as_string(dir / "log").value_or("");
    int count = 0;
    for (std::size_t at = log.find("quor-build: "); at != std::string::npos; at = log.find("quor-build: ", at + 1))
      ++count;
    return count;
  };
  EXPECT_TRUE(wait_for([&] { return summaries() >= 1; }));
  const auto first = kit::read_file(game / "qx_scr.qrx");
  write(sources / "scripts" / "sub.S", "書き直した行。\n:second\n二つ目の行。\n@RETURN\n");
  EXPECT_TRUE(wait_for([&] { return summaries() >= 2; }));
  EXPECT_NE(kit::read_file(game / "qx_scr.qrx"), first);
  kill(watcher, SIGTERM);
  EXPECT_TRUE(wait_for([&] { return kill(watcher, 0) != 0; })) << "the watcher ends when told to";
  const std::string log = kit::read_file_as_string(dir / "log").value_or("");
  EXPECT_NE(log.find("(1 made)"), std::string::npos) << log;
}

TEST(BuildTool, AnIncrementalBuildMakesOnlyTheChangedSourcesAndEqualsACleanOne) {
  const fs::path dir = test::fresh_temp_dir("build-incremental");
  const fs::path sources = make_sources(dir / "src");
  const fs::path game = dir / "game";
  ASSERT_EQ(quor_build(quoted(sources) + " -o " + quoted(game)).status, 0);

  const test::CommandRun again = quor_build(quoted(sources) + " -o " + quoted(game));
  ASSERT_EQ(again.status, 0) << again.output;
  EXPECT_NE(again.output.find("(0 made)"), std::string::npos) << again.output;
  EXPECT_NE(again.output.find("(0 written)"), std::string::npos) << again.output;

  // One script edited, the only file of the effect folder's kind removed
  // but one, a picture added: one script and one picture made again.
  write(sources / "scripts" / "sub.S", "最初の行、書き直し。\n:second\n二つ目の行。\n@RETURN\n");
  fs::remove(sources / "se" / "SE_SPARE.ogg");
  fs::copy_file(sources / "pictures" / "MINA.png", sources / "pictures" / "MINA2.png");
  const test::CommandRun edited = quor_build(quoted(sources) + " -o " + quoted(game));
  ASSERT_EQ(edited.status, 0) << edited.output;
  EXPECT_NE(edited.output.find("(2 made)"), std::string::npos) << edited.output;
  EXPECT_FALSE(fs::exists(game / "qx_se" / "SE_SPARE.ogg"));

  const fs::path clean = dir / "clean";
  ASSERT_EQ(quor_build(quoted(sources) + " -o " + quoted(clean)).status, 0);
  const auto incremental_files = tree(game), clean_files = tree(clean);
  EXPECT_EQ(names_of(incremental_files), names_of(clean_files));
  EXPECT_TRUE(incremental_files == clean_files);

  // A whole kind gone: its folder and marker go with it.
  fs::remove_all(sources / "se");
  write(sources / "scripts" / "_start.S", "@BG #ROOM,2\n@JMP _start\n");
  ASSERT_EQ(quor_build(quoted(sources) + " -o " + quoted(game)).status, 0);
  EXPECT_FALSE(fs::exists(game / "qx_se"));
  EXPECT_FALSE(fs::exists(game / "qx_se.qrx"));
}

// Every kind of fault at once: each reported with its file and line, the
// build goes on past the first, and the status is 1. --check says the same
// and writes nothing.
TEST(BuildTool, EveryFaultIsReportedWithItsFileAndLine) {
  const fs::path dir = test::fresh_temp_dir("build-faults");
  const fs::path sources = make_sources(dir / "src");
  write(sources / "scripts" / "bad.S",
        "@BG BG_NONE,2\n@BG #NOSET\n@BG S123\n@SPR MINA,NOBODY\n@CV V_NONE\n@SE SE_NONE\n@MUSIC 7\n"
        "@JMP nowhere\n@CALL sub:nolabel\n@NOSUCH 1\n");
  write(sources / "scripts" / "_bgset.S", "#RULE_BG\n#ROOM\nBG_ROOM\nBG_GONE,10,20\n");
  write(sources / "pictures" / "BROKEN.png", std::string_view("not a picture"));
  write(sources / "se" / "SE_BAD.ogg", std::string_view("OggS but nothing after"));
  write(sources / "scripts" / "enc.S", std::string_view("最初の行。\nCafé\n"));
  const std::vector<std::string> expected = {
      "scripts/bad.S(9):(COMPILE) ",
      "scripts/enc.S(1):(ENCODING) no Shift_JIS form for \"é\" (U+00E9)",
      "pictures/BROKEN.png: ",
      "se/SE_BAD.ogg: not a mono or stereo Ogg Vorbis file that decodes",
      "scripts/_bgset.S(3):(MISSING) picture BG_GONE: ",
      "scripts/bad.S(0):(MISSING) background BG_NONE: ",
      "scripts/bad.S(1):(MISSING) background set #NOSET: ",
      "scripts/bad.S(3):(MISSING) sprite NOBODY: ",
      "scripts/bad.S(4):(MISSING) voice V_NONE: ",
      "scripts/bad.S(5):(MISSING) effect SE_NONE: ",
      "scripts/bad.S(6):(MISSING) music 7: ",
      "scripts/bad.S(7):(MISSING) script NOWHERE: ",
      "scripts/bad.S(8):(MISSING) label SUB:NOLABEL: ",
  };
  for (const bool check : {true, false}) {
    SCOPED_TRACE(check ? "--check" : "build");
    const test::CommandRun run = check ? quor_build("--check " + quoted(sources))
                                       : quor_build(quoted(sources) + " -o " + quoted(dir / "game"));
    EXPECT_EQ(run.status, 1);
    std::size_t from = 0;
    for (const std::string& line : expected) {
      const std::size_t at = run.output.find(line, from);
      EXPECT_NE(at, std::string::npos) << line << " not found in order in\n" << run.output;
      if (at != std::string::npos) from = at;
    }
    EXPECT_NE(run.output.find(std::to_string(expected.size()) + " errors"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("S123"), std::string::npos) << "a plain colour is no picture";
    EXPECT_EQ(fs::exists(dir / "game"), !check) << "a check writes nothing";
  }
}

// The WADY loop point of each piece, from the music archive.
std::map<std::string, std::uint32_t> loop_frames(const fs::path& archive) {
  ArchiveVolume volume;
  std::string error;
  std::map<std::string, std::uint32_t> loops;
  if (!read_archive_index(archive.string(), ArchiveKind::Music, volume, error)) return loops;
  for (std::size_t i = 0; i < volume.names.size(); ++i) {
    std::vector<std::uint8_t> entry;
    WadyHeader header;
    if (read_archive_entry(volume, static_cast<int>(i), entry, error) && parse_wady_header(entry, header) == 0)
      loops[volume.names[i]] = wady_loop_frame(header);
  }
  return loops;
}

TEST(BuildTool, LoopPointsComeFromASidecarOrTheOggComment) {
  const fs::path dir = test::fresh_temp_dir("build-loops");
  const fs::path sources = make_sources(dir / "src");
  write(sources / "music" / "M01.loop", std::string_view("1000\n"));
  write(sources / "music" / "M02.ogg", short_ogg({"LOOPSTART=2500"}));
  write(sources / "music" / "M03.ogg", short_ogg({"LOOPSTART=2500"}));
  write(sources / "music" / "M03.loop", std::string_view("300"));  // the sidecar wins
  write(sources / "music" / "M04.ogg", short_ogg());
  const test::CommandRun run = quor_build(quoted(sources) + " -o " + quoted(dir / "game"));
  ASSERT_EQ(run.status, 0) << run.output;
  const std::map<std::string, std::uint32_t> expected = {{"M01", 1000}, {"M02", 2500}, {"M03", 300}, {"M04", 0}};
  EXPECT_EQ(loop_frames(dir / "game" / "qx_bgm.qrx"), expected);

  write(sources / "music" / "M04.loop", std::string_view("4000"));  // past the last of 4000 samples
  write(sources / "music" / "M01.loop", std::string_view("ten"));
  const test::CommandRun bad = quor_build(quoted(sources) + " -o " + quoted(dir / "game"));
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.output.find("music/M01.wav: its .loop file does not hold one sample number"), std::string::npos)
      << bad.output;
  EXPECT_NE(bad.output.find("music/M04.ogg: loop point 4000 is not a sample of the 4000"), std::string::npos)
      << bad.output;
}

// Pictures of noise, each larger encoded than a 1 MB volume, take a volume
// each, the volumes filled in name order; a fifth volume is more than the
// engine reads.
TEST(BuildTool, PicturesFillVolumesBySizeUpToFour) {
  const fs::path dir = test::fresh_temp_dir("build-volumes");
  const fs::path sources = make_sources(dir / "src");
  const std::string toml = kit::read_file_as_string(sources / "game.toml").value_or("");
  write(sources / "game.toml", toml + "picture_volume_mb = 1\n");
  fs::remove_all(sources / "pictures");
  fs::copy(test::source_dir() / "games" / "example" / "pictures", sources / "pictures");  // 9 KB in all
  std::uint32_t seed = 1;
  const auto noise = [&](const std::string& name) {
    kit::Image image;
    image.width = image.height = 520;  // 1.08 MB of pixels that do not compress
    for (int i = 0; i < 520 * 520; ++i) image.pixels.push_back(seed = seed * 1664525u + 1013904223u);
    std::string error;
    ASSERT_TRUE(write_png_file((sources / "pictures" / (name + ".png")).string(), image, error)) << error;
  };
  noise("NOISE_A");
  noise("NOISE_B");
  const test::CommandRun run = quor_build(quoted(sources) + " -o " + quoted(dir / "game"));
  ASSERT_EQ(run.status, 0) << run.output;
  const auto names_in = [&](const char* archive) {
    ArchiveVolume volume;
    std::string error;
    read_archive_index((dir / "game" / archive).string(), ArchiveKind::Pictures, volume, error);
    return volume.names;
  };
  // Name order: BG_ROOM, MINA, NOISE_A, NOISE_B, WIN_PARTS; a picture that
  // would take a volume past its size starts the next one.
  EXPECT_EQ(names_in("qx_gra.qrx"), (std::vector<std::string>{"BG_ROOM", "MINA"}));
  EXPECT_EQ(names_in("qx_gra2.qrx"), (std::vector<std::string>{"NOISE_A"}));
  EXPECT_EQ(names_in("qx_gra3.qrx"), (std::vector<std::string>{"NOISE_B"}));
  EXPECT_EQ(names_in("qx_gra4.qrx"), (std::vector<std::string>{"WIN_PARTS"}));

  noise("NOISE_C");
  const test::CommandRun too_many = quor_build(quoted(sources) + " -o " + quoted(dir / "game"));
  EXPECT_EQ(too_many.status, 1);
  EXPECT_NE(too_many.output.find("pictures: 5 volumes of 1 MB needed, the engine reads 4"), std::string::npos)
      << too_many.output;
}

// The engine finds names in any letter case: a loose file that would stand
// beside the scripts archive under another case is refused.
TEST(BuildTool, ALooseFileNamedLikeAFileTheBuildMakesIsRefused) {
  const fs::path dir = test::fresh_temp_dir("build-clash");
  const fs::path sources = make_sources(dir / "src");
  write(sources / "loose" / "PANIC.BMP", std::string_view("BM"));
  ASSERT_EQ(quor_build(quoted(sources) + " -o " + quoted(dir / "game")).status, 0);
  EXPECT_EQ(kit::read_file_as_string(dir / "game" / "PANIC.BMP"), "BM");
  write(sources / "loose" / "qx_SCR.qrx", std::string_view("not scripts"));
  const test::CommandRun run = quor_build(quoted(sources) + " -o " + quoted(dir / "game"));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("qx_SCR.qrx: two files of this name in the game folder"), std::string::npos) << run.output;
}

TEST(BuildTool, BuildSettingsOfTheWrongKindAreRefusedByName) {
  const struct {
    const char* table;
    const char* error;
  } cases[] = {
      {"key = \"SHORT\"", "[build] key: expected 16 printable ASCII characters"},
      {"encoding = \"latin1\"", "[build] encoding: expected \"utf8\" or \"sjis\""},
      {"voices = [\"a\", \"b\", \"c\", \"d\"]", "[build] voices: expected a list of up to 3 folder names"},
      {"pictures = \"../elsewhere\"", "[build] pictures: expected a folder name inside the source folder"},
      {"picture_volume_mb = -1", "[build] picture_volume_mb: expected 0 (one volume) to 4095"},
      {"picture_volume_mb = 40E95", "[build] picture_volume_mb: expected 0 (one volume) to 4095"},
      {"movie = \"movies\"", "[build] movie: not a build setting"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    authoring::BuildSettings settings;
    std::string error;
    EXPECT_FALSE(authoring::read_build_settings(std::string("title = \"x\"\n[build]\n") + c.table + "\n", settings,
                                                error));
    EXPECT_EQ(error, c.error);
  }
  authoring::BuildSettings settings;
  std::string error;
  ASSERT_TRUE(authoring::read_build_settings(
      "[build]\nkey = \"ABCDEFGHIJKLMNOP\"\nencoding = \"sjis\"\neffects = [\"fx\"]\npicture_volume_mb = 2\n",
      settings, error))
      << error;
  EXPECT_EQ(settings.key, "ABCDEFGHIJKLMNOP");
  EXPECT_FALSE(settings.utf8);
  EXPECT_EQ(settings.effects, (std::array<std::string, 3>{"fx", "", ""}));
  EXPECT_EQ(settings.picture_volume_bytes, 2u << 20);
  EXPECT_EQ(settings.voices[0], "voices");  // left as it was
}

// The messages of a check of `sources`, in-process.
std::vector<std::string> check_messages(const fs::path& sources) {
  authoring::BuildOptions options;
  options.source_dir = sources;
  options.threads = 1;
  authoring::BuildSummary summary;
  EXPECT_TRUE(authoring::run_build(options, summary));
  return summary.messages;
}

void write_picture(const fs::path& path) {
  kit::Image image;
  image.width = image.height = 4;
  image.pixels.assign(16, 0xFF336699u);
  std::string error;
  fs::create_directories(path.parent_path());
  ASSERT_TRUE(write_png_file(path.string(), image, error)) << error;
}

// The sources' lines as the check numbers them (from 0):
//   _view.S  0 #RULE_VIEWER, 1 :VIEW_0, 5 :VIEW_1, 8 its GRA, 14 its cell 1,
//            16 :VIEW_2 (scenes), 23 its cell 1
constexpr std::string_view kViewRules =
    "#RULE_VIEWER\n:VIEW_0\n{\nM1:0,0,10,10\n}\n"
    ":VIEW_1\n{\nTYPE:0\nGRA:BG_ROOM,MINA,MINA\nSET:1\nTHM_SIZE:10,10\n1:10,10\n}\n{\n1:BG_ROOM,#ROOM\n}\n"
    ":VIEW_2\n{\nTYPE:1\nSET:1\n1:10,10\n}\n{\n1:1,SUB:SECOND,a scene,TH\n}\n";
constexpr std::string_view kClickMaps = "#RULE_MAP_OLD\nROOMMAP:\nGRA:BG_ROOM,MAP_LIT,0\n*,0,0,10,10\n:\n";
constexpr std::string_view kMapUser = "@CLICKMAP roommap\n{\n<here\n\t!V1 = 1\n}\n@VIEWER 2\n@GRA_ENTRY bg_room\n";

// The names the engine reads from the click maps and the viewer rules, and
// those it makes from them by rule: each case changes one file of a game
// that has every name, and either nothing is missing or exactly one line
// names the missing one with its file and line.
TEST(BuildTool, NamesFromClickMapsAndViewerRulesAreChecked) {
  const fs::path dir = test::fresh_temp_dir("build-derived-names");
  const fs::path base = make_sources(dir / "base");
  write(base / "scripts" / "_MAP.S", kClickMaps);
  write(base / "scripts" / "_view.S", kViewRules);
  write(base / "scripts" / "cm.S", kMapUser);
  for (const char* picture : {"MAP_LIT", "SYS_VW_PP", "THM1_BG_ROOM", "THM2_BG_ROOM"})
    write_picture(base / "pictures" / (std::string(picture) + ".png"));

  auto replaced = [](std::string_view text, std::string_view from, std::string_view to) {
    std::string out(text);
    out.replace(out.find(from), from.size(), to);
    return out;
  };
  const struct {
    const char* what;
    std::string file;     // relative to the sources
    std::string text;     // its new text; empty: the file is removed
    std::vector<std::string> missing;  // the messages expected (their starts), in order
  } cases[] = {
      {"every name present", "scripts/cm.S", std::string(kMapUser), {}},
      {"a map _MAP lacks", "scripts/cm.S", replaced(kMapUser, "roommap", "nomap"),
       {"scripts/cm.S(0):(MISSING) click map NOMAP: no such map in _MAP"}},
      {"a map without _MAP", "scripts/_MAP.S", "", {"scripts/cm.S(0):(MISSING) click map ROOMMAP: there is no _MAP script"}},
      {"a map's lit picture", "scripts/_MAP.S", replaced(kClickMaps, "MAP_LIT", "MAP_GONE"),
       {"scripts/_MAP.S(2):(MISSING) picture MAP_GONE: "}},
      {"a map's extra picture, named", "scripts/_MAP.S", replaced(kClickMaps, ",0\n", ",MAP_EXTRA\n"),
       {"scripts/_MAP.S(2):(MISSING) picture MAP_EXTRA: "}},
      {"a view the rules lack", "scripts/cm.S", replaced(kMapUser, "VIEWER 2", "VIEWER 4"),
       {"scripts/cm.S(5):(MISSING) view 4: "}},
      {"a gallery mark for a picture the gallery lacks", "scripts/cm.S", replaced(kMapUser, "bg_room", "MINA"),
       {"scripts/cm.S(6):(MISSING) gallery picture MINA: not in _view's gallery"}},
      {"a view's page picture", "scripts/_view.S", replaced(kViewRules, "MINA,MINA", "MINA,VW_ON"),
       {"scripts/_view.S(8):(MISSING) picture VW_ON: "}},
      {"a gallery cell's thumbnails, derived", "scripts/_view.S", replaced(kViewRules, "1:BG_ROOM,#ROOM", "1:MINA,BG_ROOM"),
       {"scripts/_view.S(14):(MISSING) picture THM1_MINA: ", "scripts/_view.S(14):(MISSING) picture THM2_MINA: "}},
      {"no thumbnails where the pages share no pictures", "scripts/_view.S",
       replaced(replaced(kViewRules, "GRA:BG_ROOM,MINA,MINA\n", ""), "1:BG_ROOM,#ROOM", "1:MINA,BG_ROOM"), {}},
      {"a gallery picture's background set", "scripts/_view.S", replaced(kViewRules, "#ROOM", "#NOSET"),
       {"scripts/_view.S(14):(MISSING) background set #NOSET: "}},
      {"the page plate, derived", "pictures/SYS_VW_PP.png", "", {"scripts/_view.S(5):(MISSING) picture SYS_VW_PP: ", "scripts/_view.S(16):(MISSING) picture SYS_VW_PP: "}},
      {"a scene's label", "scripts/_view.S", replaced(kViewRules, "SUB:SECOND", "SUB:THIRD"),
       {"scripts/_view.S(23):(MISSING) label SUB:THIRD: "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path sources = dir / "case";
    fs::remove_all(sources);
    fs::copy(base, sources, fs::copy_options::recursive);
    if (c.text.empty())
      fs::remove(sources / c.file);
    else
      write(sources / c.file, std::string_view(c.text));
    std::vector<std::string> missing;
    for (const std::string& message : check_messages(sources))
      if (message.find("(MISSING)") != std::string::npos) missing.push_back(message);
    ASSERT_EQ(missing.size(), c.missing.size()) << ::testing::PrintToString(missing);
    for (std::size_t i = 0; i < missing.size(); ++i) EXPECT_TRUE(missing[i].starts_with(c.missing[i])) << missing[i];
  }
}

// A Western game: quor.toml in the sources sets the text mode, the scripts
// become Unicode scripts (their strings UTF-8, characters Shift_JIS lacks
// and all), and the file reaches the game folder as written.
TEST(BuildTool, AWesternGameIsBuiltWithUnicodeScriptsAndItsLanguageFile) {
  const fs::path dir = test::fresh_temp_dir("build-western");
  const fs::path sources = make_sources(dir / "src");
  const std::string language = "[text]\nmode = \"western\"\nfont = \"DejaVu Sans\"\n";
  write(sources / "quor.toml", std::string_view(language));
  write(sources / "scripts" / "sub.S", std::string_view("\xEF\xBB\xBF" "Café au lait, s'il vous plaît.\n:second\n¡Hola!\n@RETURN\n"));
  const test::CommandRun run = quor_build(quoted(sources) + " -o " + quoted(dir / "game"));
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(kit::read_file_as_string(dir / "game" / "quor.toml"), language);

  ArchiveVolume volume;
  std::string error;
  ASSERT_TRUE(read_archive_index((dir / "game" / "qx_scr.qrx").string(), ArchiveKind::Scripts, volume, error)) << error;
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(read_archive_entry(volume, find_archive_entry(volume, "SUB"), bytes, error)) << error;
  descramble_script_entry(bytes, default_scramble_key());
  CompiledScript compiled;
  ASSERT_EQ(read_compiled_script(bytes, compiled), 0);
  EXPECT_TRUE(compiled.unicode);
  EXPECT_NE(std::find(compiled.strings.begin(), compiled.strings.end(), "Café au lait, s'il vous plaît."),
            compiled.strings.end()) << ::testing::PrintToString(compiled.strings);

  const test::CommandRun play = test::run_command("'" + (test::binary_dir() / "tools" / "quor-headless").string() +
                                                  "' --game " + quoted(dir / "game") + " --frames 120 2>&1");
  ASSERT_EQ(play.status, 0) << play.output;
  EXPECT_NE(play.output.find(", 0 reports"), std::string::npos) << "no script of the other encoding\n" << play.output;

  // Gone from the sources, gone from the game folder; the scripts are Shift_JIS again.
  fs::remove(sources / "quor.toml");
  write(sources / "scripts" / "sub.S", std::string_view("最初の行。\n:second\n二つ目の行。\n@RETURN\n"));
  ASSERT_EQ(quor_build(quoted(sources) + " -o " + quoted(dir / "game")).status, 0);
  EXPECT_FALSE(fs::exists(dir / "game" / "quor.toml"));
}

TEST(BuildTool, ALanguageFileTheEngineWouldNotReadAsWrittenIsRefused) {
  const struct {
    const char* language;
    const char* build;
    const char* error;
  } cases[] = {
      {"[text]\nmode = \"klingon\"\n", "", "quor.toml: text.mode"},
      {"[text]\nmode = \"western\"\nline_breaking = 3\n", "", "quor.toml: text.line_breaking"},
      {"[text]\nmode = \"western\"\nsize = 12\n", "", "quor.toml: "},
      {"[text\n", "", "quor.toml: "},
      {"[text]\nmode = \"western\"\n", "[build]\nencoding = \"sjis\"\n",
       "quor.toml: a Western game's scripts are Unicode scripts, written in UTF-8: [build] encoding must be \"utf8\""},
  };
  const fs::path dir = test::fresh_temp_dir("build-language");
  const std::string config =
      kit::read_file_as_string(test::source_dir() / "games" / "example" / "config.toml").value_or("");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    write(dir / "game.toml", config + "\n" + c.build);
    write(dir / "quor.toml", std::string_view(c.language));
    authoring::Project project;
    std::string error;
    EXPECT_FALSE(authoring::read_project(dir, {}, project, error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

// The engine loops a loose piece at the configuration's milliseconds and
// reads no comment of the file: the piece's loop point goes into that table
// and the file is copied as it is.
TEST(BuildTool, ALoosePiecesLoopPointGoesIntoTheConfiguration) {
  const fs::path dir = test::fresh_temp_dir("build-loose-loops");
  const fs::path sources = make_sources(dir / "src");
  fs::remove_all(sources / "music");  // loose music plays only without the music archive
  write(sources / "game.toml", kit::read_file_as_string(sources / "game.toml").value_or("") + "loose_music = \"ogm\"\n");
  const std::vector<std::uint8_t> with_comment = short_ogg({"LOOPSTART=2000"});  // 8000 Hz: 250 ms
  write(sources / "ogm" / "BGM01.ogg", with_comment);
  write(sources / "ogm" / "BGM02.ogg", short_ogg());
  write(sources / "ogm" / "BGM02.loop", std::string_view("1000"));  // a sidecar: 125 ms
  write(sources / "ogm" / "BGM03.ogg", short_ogg());                // loops whole
  const test::CommandRun run = quor_build(quoted(sources) + " -o " + quoted(dir / "game"));
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(kit::read_file(dir / "game" / "qx_ogm" / "BGM01.ogg"), with_comment);
  GameConfig config;
  ASSERT_TRUE(load_game_config((dir / "game" / "_CONFIG.QRX").string(), config));
  EXPECT_EQ(config.music_loop_ms[0], 250);
  EXPECT_EQ(config.music_loop_ms[1], 125);
  EXPECT_EQ(config.music_loop_ms[2], 0);

  const struct {
    const char* file;
    std::vector<std::uint8_t> bytes;
    const char* error;
  } faults[] = {
      {"BGM33.ogg", short_ogg({"LOOPSTART=10"}), "ogm/BGM33.ogg: a loop point, but the engine keeps loop points for BGM01-BGM32 only"},
      {"BGM04.ogg", short_ogg({"LOOPSTART=4000"}), "ogm/BGM04.ogg: loop point 4000 is not one of its 4000 samples"},
  };
  for (const auto& f : faults) {
    SCOPED_TRACE(f.file);
    write(sources / "ogm" / f.file, f.bytes);
    const test::CommandRun bad = quor_build(quoted(sources) + " -o " + quoted(dir / "game"));
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.output.find(f.error), std::string::npos) << bad.output;
    fs::remove(sources / "ogm" / f.file);
  }
  // game.toml's own entry for a piece with a loop point must agree with it.
  std::string table = "music_loop_ms = [300";
  for (int k = 1; k < kMusicLoopNumbers; ++k) table += ", 0";
  write(sources / "game.toml", table + "]\n" + kit::read_file_as_string(sources / "game.toml").value_or(""));
  const test::CommandRun disagree = quor_build(quoted(sources) + " -o " + quoted(dir / "game"));
  EXPECT_EQ(disagree.status, 1);
  EXPECT_NE(disagree.output.find("ogm/BGM01.ogg: loop point 250 ms, but game.toml's music_loop_ms says 300 ms"),
            std::string::npos) << disagree.output;
}

}  // namespace
}  // namespace quor
