// The built demo game played headless with its own event file: the player
// names the heroine, the story reaches its speakers, face, menu and click map
// with every system picture in place, the right-click panel, the quit
// question and the save screen open and close on the way, the story ends
// with the staff roll and comes back to the title, and nothing is reported
// along the way. A second run loads the game saved in the first.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "kit/files.h"
#include "support/paths.h"
#include "support/process.h"

namespace quor {
namespace {

using nlohmann::json;

// Frames of the demo's event file (games/demo/demo.events) the tests look at.
constexpr int kNameTyped = 105, kPrologueNamed = 300;
constexpr int kPanelOpen = 3790, kPanelClosed = 3801;
constexpr int kSpeaking = 3855;
constexpr int kQuitAsked = 4060, kQuitAnswered = 4066;
constexpr int kHomeText = 4215, kFace = 4350, kMenu = 4475, kClickMap = 4635, kLampText = 4665;
constexpr int kRollClicked = 5302, kRollCrossFade = 5600, kBackAtTitle = 6830;
constexpr int kPlayFrames = 6900;
// The save screen: saved into the first slot on the street, asked to
// overwrite it on the hill, closed after the answer.
constexpr int kSavedOnStreet = 4004, kOverwriteAsked = 4564, kOverwritten = 4574;
// The next run (games/demo/demo-load.events): the load screen on the
// automatic saves' page, the load question, the story loaded, the lamp.
constexpr int kAutoPage = 176, kLoadAsked = 189, kLoaded = 250, kLampAfterLoad = 360;
constexpr int kLoadFrames = 370;

// One play of the whole demo, dumped at every frame above, shared by the tests.
struct DemoPlay {
  std::filesystem::path dir;
  test::CommandRun run;
};

const DemoPlay& demo_play() {
  static const DemoPlay play = [] {
    DemoPlay p{test::fresh_temp_dir("demo-game"), {}};
    std::string command = (test::binary_dir() / "tools" / "quor-headless").string() + " --game '" +
                          (test::binary_dir() / "games" / "demo").string() + "' --frames " +
                          std::to_string(kPlayFrames) + " --events '" +
                          (test::source_dir() / "games" / "demo" / "demo.events").string() + "'" +
                          // A save folder of its own: read marks and settings left by other runs
                          // of the demo would change what the player first sees.
                          " --save-dir '" + (p.dir / "save").string() + "'";
    for (int frame : {kNameTyped, kPrologueNamed, kPanelOpen, kPanelClosed, kSpeaking, kQuitAsked, kQuitAnswered,
                      kHomeText, kFace, kMenu, kClickMap, kLampText, kRollClicked, kRollCrossFade, kBackAtTitle,
                      kSavedOnStreet, kOverwriteAsked, kOverwritten})
      command += " --dump " + std::to_string(frame) + "='" + (p.dir / (std::to_string(frame) + ".json")).string() + "'";
    p.run = test::run_command(command + " 2>&1");
    return p;
  }();
  return play;
}

// The next run with the first one's save folder, after it.
const DemoPlay& load_play() {
  static const DemoPlay play = [] {
    const std::filesystem::path first = demo_play().dir;
    DemoPlay p{first / "next-run", {}};
    std::filesystem::create_directories(p.dir);
    std::string command = (test::binary_dir() / "tools" / "quor-headless").string() + " --game '" +
                          (test::binary_dir() / "games" / "demo").string() + "' --frames " +
                          std::to_string(kLoadFrames) + " --events '" +
                          (test::source_dir() / "games" / "demo" / "demo-load.events").string() + "' --save-dir '" +
                          (first / "save").string() + "'";
    for (int frame : {kAutoPage, kLoadAsked, kLoaded, kLampAfterLoad})
      command += " --dump " + std::to_string(frame) + "='" + (p.dir / (std::to_string(frame) + ".json")).string() + "'";
    p.run = test::run_command(command + " 2>&1");
    return p;
  }();
  return play;
}

json read_state(const std::filesystem::path& file) {
  json state = json::parse(kit::read_file_as_string(file).value_or(""), nullptr, false);
  return state.is_discarded() ? json{} : state;
}

json state_at(int frame) { return read_state(demo_play().dir / (std::to_string(frame) + ".json")); }
json next_run_state_at(int frame) { return read_state(load_play().dir / (std::to_string(frame) + ".json")); }

std::string laid_out_text(const json& state) {
  std::string text;
  for (const json& line : state["message_window"]["laid_out"]) text += line["text"].get<std::string>();
  return text;
}

void expect_clean_run() {
  const DemoPlay& play = demo_play();
  ASSERT_EQ(play.run.status, 0) << play.run.output;
  EXPECT_NE(play.run.output.find(" 0 reports"), std::string::npos) << play.run.output;
}

TEST(DemoGame, PlaysThroughSpeakersFaceMenuAndClickMap) {
  expect_clean_run();

  json speaking = state_at(kSpeaking)["message_window"];
  EXPECT_EQ(speaking["speaker"], "湊");
  EXPECT_EQ(speaking["name_plate"], 1);
  EXPECT_EQ(speaking["hovered_button"], 4);  // AUTO under the mouse
  EXPECT_EQ(speaking["quick_buttons"], json({0, 0, 0, 1, 0, 0, 0, 0, 0, 0, -1, 0, -1, -1, -1, 0}));

  EXPECT_EQ(state_at(kFace)["message_window"]["face"], "#FACE_HARUKA_BLUSH");

  json menu = state_at(kMenu);
  EXPECT_EQ(menu["modes"]["scene_mode"], 2);
  EXPECT_EQ(menu["mode_names"]["scene_mode"], "choice");
  ASSERT_EQ(menu["message_window"]["choices"]["items"].size(), 3u);
  EXPECT_EQ(menu["message_window"]["choices"]["items"][0]["rect"], json({340, 139, 940, 191}));  // 600 x 52 frames
  EXPECT_EQ(menu["message_window"]["choices"]["hovered"], 2);

  json map = state_at(kClickMap);
  EXPECT_EQ(map["modes"]["scene_mode"], 3);
  EXPECT_EQ(map["mode_names"]["scene_mode"], "click map");
  EXPECT_EQ(map["message_window"]["choices"]["items"].size(), 3u);  // the lamp is offered after the park
  EXPECT_EQ(map["message_window"]["choices"]["hovered"], 1);

  EXPECT_NE(laid_out_text(state_at(kLampText)).find("街灯の下で"), std::string::npos);
}

// The name typed at the start replaces the default first name everywhere the
// story says it: in the text, and as the speaker of her lines.
TEST(DemoGame, TheNameTypedAtTheStartIsTheHeroinesName) {
  expect_clean_run();

  json entry = state_at(kNameTyped);
  EXPECT_EQ(entry["modes"]["dialog_kind"], 1);
  EXPECT_EQ(entry["dialog"]["lines"], json({"名前を変更しますか？"}));
  EXPECT_EQ(entry["dialog"]["input"]["text"], "美月");
  EXPECT_EQ(entry["names"][0], "遥");  // not taken before Enter

  json prologue = state_at(kPrologueNamed);
  EXPECT_EQ(prologue["modes"]["dialog_kind"], 0);
  EXPECT_EQ(prologue["names"][0], "美月");
  EXPECT_EQ(prologue["play_flags"]["names_changed"], 1);
  EXPECT_EQ(prologue["variables"]["53006"], 1);
  ASSERT_FALSE(prologue["message_window"]["page_lines"].empty());
  EXPECT_EQ(prologue["message_window"]["page_lines"].back(), "宛名は、わたしの名前――美月だった。");

  EXPECT_NE(laid_out_text(state_at(kHomeText)).find("美月は机の上に"), std::string::npos);
  EXPECT_EQ(state_at(kFace)["message_window"]["speaker"], "美月");
}

// A right click over the waiting text opens the pop-up at the mouse; the next
// click outside it closes it and still reaches the story. The QUIT quick
// button asks the quit question; "いいえ" closes it and the story goes on.
TEST(DemoGame, RightClickPanelAndQuitQuestionOpenAndClose) {
  expect_clean_run();

  json panel = state_at(kPanelOpen);
  EXPECT_EQ(panel["modes"]["panel_kind"], 1);
  EXPECT_EQ(panel["panel"]["position"], json({860, 240}));
  EXPECT_EQ(panel["panel"]["hovered"], 3);
  ASSERT_EQ(panel["panel"]["entries"].size(), 6u);
  EXPECT_EQ(panel["panel"]["entries"][2]["label"], "オート");
  EXPECT_EQ(panel["panel"]["entries"][1]["enabled"], false);  // skip: the text is unread
  EXPECT_EQ(panel["modes"]["text_wait"], 1);

  json after_panel = state_at(kPanelClosed);
  EXPECT_EQ(after_panel["modes"]["panel_kind"], 0);
  EXPECT_EQ(after_panel["modes"]["text_wait"], 0);  // the closing click turned the page

  json asked = state_at(kQuitAsked);
  EXPECT_EQ(asked["modes"]["dialog_kind"], 2);
  EXPECT_EQ(asked["mode_names"]["dialog_kind"], "quit");
  EXPECT_EQ(asked["dialog"]["lines"], json({"ゲームを終了しますか？"}));
  EXPECT_EQ(asked["dialog"]["hovered"], 2);  // the mouse over "いいえ"
  EXPECT_EQ(asked["dialog"]["no"], json({689, 388}));  // the lower right quarter point of the 420 x 160 panel

  json answered = state_at(kQuitAnswered);
  EXPECT_EQ(answered["modes"]["dialog_kind"], 0);
  EXPECT_EQ(answered["play_flags"]["quit_request"], 0);
  EXPECT_EQ(answered["modes"]["text_wait"], 1);  // the answer did not turn the page
  EXPECT_EQ(laid_out_text(answered), laid_out_text(asked));
}

// The story's end: the staff roll rises over two cross-fading pictures, a
// click does not hurry it before the game was ever cleared, and the title
// comes back after its fade-out.
TEST(DemoGame, EndsWithTheStaffRoll) {
  expect_clean_run();

  json clicked = state_at(kRollClicked);
  EXPECT_EQ(clicked["modes"]["scene_mode"], 7);
  EXPECT_EQ(clicked["mode_names"]["scene_mode"], "staff roll");
  EXPECT_EQ(clicked["variables"]["53017"], 1);
  EXPECT_EQ(clicked["roll"]["fast"], false);  // a click before the game was ever cleared
  EXPECT_FALSE(clicked["roll"]["lines"].empty());

  json crossing = state_at(kRollCrossFade)["roll"]["picture_opacities"];
  ASSERT_EQ(crossing.size(), 2u);
  EXPECT_GT(crossing[0].get<int>(), 0);  // the hill fading in
  EXPECT_GT(crossing[1].get<int>(), 0);  // the falling stars fading out

  json title = state_at(kBackAtTitle);
  EXPECT_EQ(title["modes"]["scene_mode"], 1);
  EXPECT_EQ(title["script"]["name"], "STITLE");
  EXPECT_EQ(title["variables"].count("53017"), 0u);
}

// The SAVE quick button opens the save screen twice while a page waits: the
// empty first slot takes the street scene at once; on the hill the same
// slot asks to be overwritten, and "はい" puts the hill there. The next run
// opens the load screen from the LOAD button, looks at the automatic saves,
// loads the first slot with "はい" and plays on from the hill.
TEST(DemoGame, SavesThroughTheSaveScreenAndTheNextRunLoadsTheSlot) {
  expect_clean_run();

  json street = state_at(kSavedOnStreet);
  EXPECT_EQ(street["save_screen"]["open"], true);
  EXPECT_EQ(street["save_screen"]["mode"], "save");
  EXPECT_EQ(street["save_screen"]["hovered"], 1);
  EXPECT_EQ(street["save_screen"]["existing_slots"], json({1}));

  json asked = state_at(kOverwriteAsked);
  EXPECT_EQ(asked["modes"]["dialog_kind"], 4);
  EXPECT_EQ(asked["dialog"]["lines"], json({"上書きしますか？"}));
  EXPECT_EQ(asked["save_screen"]["existing_slots"], json({1, 91}));  // and the choice's automatic save

  json closed = state_at(kOverwritten);
  EXPECT_EQ(closed["save_screen"]["open"], false);
  EXPECT_EQ(closed["modes"]["dialog_kind"], 0);
  EXPECT_EQ(closed["modes"]["text_wait"], 1);  // the page still waits for its click
  EXPECT_EQ(laid_out_text(closed), laid_out_text(asked));

  const DemoPlay& next = load_play();
  ASSERT_EQ(next.run.status, 0) << next.run.output;
  EXPECT_NE(next.run.output.find(" 0 reports"), std::string::npos) << next.run.output;

  json autos = next_run_state_at(kAutoPage)["save_screen"];
  EXPECT_EQ(autos["mode"], "load");
  EXPECT_EQ(autos["page"], 9);
  EXPECT_EQ(autos["existing_slots"], json({1, 91, 92}));  // the choice's and the click map's automatic saves

  json load_asked = next_run_state_at(kLoadAsked);
  EXPECT_EQ(load_asked["modes"]["dialog_kind"], 7);
  EXPECT_EQ(load_asked["dialog"]["lines"], json({"ロードしますか？"}));
  EXPECT_EQ(load_asked["save_screen"]["page"], 0);
  EXPECT_EQ(load_asked["save_screen"]["hovered"], 1);

  json loaded = next_run_state_at(kLoaded);
  EXPECT_EQ(loaded["save_screen"]["open"], false);
  EXPECT_EQ(loaded["script"]["name"], "STORY1");
  EXPECT_EQ(loaded["names"][0], "美月");  // the first run's name, not the default this run kept
  EXPECT_EQ(loaded["message_window"]["speaker"], "湊");
  EXPECT_EQ(loaded["message_window"]["page_lines"], json({"「ほら、ここからだと町が全部見えるんだ」"}));
  EXPECT_EQ(loaded["modes"]["text_wait"], 1);

  json lamp = next_run_state_at(kLampAfterLoad);
  EXPECT_EQ(lamp["variables"]["11"], 3);  // the lamp, offered by the park chosen before the save
  EXPECT_NE(laid_out_text(lamp).find("街灯の下で"), std::string::npos);
}

TEST(DemoGame, OutputFilesAreNamedFromWhereTheRunStarted) {
  // The engine moves into the game folder; relative output names must not follow it.
  auto dir = test::fresh_temp_dir("demo-relative");
  std::string command = "cd '" + dir.string() + "' && " +
                        (test::binary_dir() / "tools" / "quor-headless").string() + " --game '" +
                        (test::binary_dir() / "games" / "demo").string() +
                        "' --save-dir save --frames 40 --shot 30=title.png --dump 30=title.json --wav run.wav 2>&1";
  test::CommandRun run = test::run_command(command);
  EXPECT_EQ(run.status, 0) << run.output;
  for (const char* name : {"title.png", "title.json", "run.wav"})
    EXPECT_TRUE(std::filesystem::exists(dir / name)) << name << "\n" << run.output;
  const std::string wav = kit::read_file_as_string(dir / "run.wav").value_or("");
  EXPECT_NE(wav.find_first_not_of('\0', 44), std::string::npos);  // the title theme is heard
}

}  // namespace
}  // namespace quor
