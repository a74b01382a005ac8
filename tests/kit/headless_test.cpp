// The headless backend: the event file, scripted input frame by frame, the
// virtual clock and the display values it reports.
#include <gtest/gtest.h>

#include <utility>
#include <string>
#include <vector>

#include "kit/audio.h"
#include "kit/headless/headless.h"

namespace quor::kit {
namespace {

using Kind = InputEvent::Kind;

TEST(EventFile, ParsesEveryEventKind) {
  // The text mixes in what the parser must tolerate: a comment, a blank line, a CRLF ending,
  // leading spaces and a last line without a newline. Drop and text take the rest of their line,
  // so the spaces inside the path and the words survive.
  const char* text =
      "# a comment\n"
      "\n"
      "0 move 10 -20\n"
      "1 press left\r\n"
      "1 release middle\n"
      "  2 click 3 4\n"
      "3 key 57\n"
      "3 keydown 200\n"
      "4 keyup 200\n"
      "5 wheel -2\n"
      "6 drop /tmp/some file.txt\n"
      "7 text 日本 語\n"
      "8 close";
  std::vector<InputEvent> events;
  std::string error;
  ASSERT_TRUE(parse_events(text, events, error)) << error;
  ASSERT_EQ(events.size(), 11u);
  struct Expect {
    int frame;
    Kind kind;
    int x, y, value;
    const char* text;
  };
  // Fields a kind does not use stay 0 or empty. A click names no button in the file and is read as
  // the left one, while for key events the value is the scan code.
  const Expect expected[] = {
      {0, Kind::Move, 10, -20, 0, ""},        {1, Kind::Press, 0, 0, kMouseLeft, ""},
      {1, Kind::Release, 0, 0, kMouseMiddle, ""}, {2, Kind::Click, 3, 4, kMouseLeft, ""},
      {3, Kind::Key, 0, 0, 57, ""},           {3, Kind::KeyDown, 0, 0, 200, ""},
      {4, Kind::KeyUp, 0, 0, 200, ""},        {5, Kind::Wheel, 0, 0, -2, ""},
      {6, Kind::Drop, 0, 0, 0, "/tmp/some file.txt"}, {7, Kind::Text, 0, 0, 0, "日本 語"},
      {8, Kind::Close, 0, 0, 0, ""},
  };
  for (std::size_t i = 0; i < events.size(); ++i) {
    const Expect& e = expected[i];
    EXPECT_EQ(events[i].frame, e.frame) << i;
    EXPECT_EQ(events[i].kind, e.kind) << i;
    EXPECT_EQ(events[i].x, e.x) << i;
    EXPECT_EQ(events[i].y, e.y) << i;
    EXPECT_EQ(events[i].value, e.value) << i;
    EXPECT_EQ(events[i].text, e.text) << i;
  }
}

TEST(EventFile, ErrorsNameTheLineAndAddNothing) {
  struct Case {
    const char* text;
    const char* error_start;
  };
  // Comments and blank lines count towards the line number, so the bad third line is reported as
  // 3. The numeric cases sit just past the limits: keys 0 and 256 are refused, an axis ends at
  // 32767, and a trigger takes no negative value.
  const Case cases[] = {
      {"x move 1 2", "line 1:"},
      {"-1 move 1 2", "line 1:"},
      {"1 move 1", "line 1:"},
      {"1 move 1 2 3", "line 1:"},
      {"1 move a 2", "line 1:"},
      {"0 close\n1 jump", "line 2:"},
      {"# c\n\n1 press up", "line 3:"},
      {"1 key 0", "line 1:"},
      {"1 key 256", "line 1:"},
      {"1 keydown", "line 1:"},
      {"1 wheel 1.5", "line 1:"},
      {"1 drop", "line 1:"},
      {"1 drop   ", "line 1:"},
      {"1 text", "line 1:"},
      {"1 close now", "line 1:"},
      {"1", "line 1:"},
      {"99999999999 close", "line 1:"},
      {"1 pad", "line 1:"},
      {"1 pad z", "line 1:"},
      {"1 pad A", "line 1:"},  // names are lower case, as written in the docs
      {"1 paddown start now", "line 1:"},
      {"1 padaxis leftx", "line 1:"},
      {"1 padaxis leftx 32768", "line 1:"},
      {"1 padaxis lefttrigger -1", "line 1:"},
      {"1 padaxis wheel 0", "line 1:"},
  };
  for (const Case& c : cases) {
    // One event is present beforehand, so a parser that cleared the list would be noticed. It also
    // shows that nothing is kept from a faulty file: in "0 close\n1 jump" the first line is valid,
    // yet its event must not be added.
    std::vector<InputEvent> events(1);
    std::string error;
    EXPECT_FALSE(parse_events(c.text, events, error)) << c.text;
    // rfind with position 0 can match at the start alone, which makes this a prefix test; the
    // wording after the line number is left free.
    EXPECT_EQ(error.rfind(c.error_start, 0), 0u) << c.text << " gave " << error;
    EXPECT_EQ(events.size(), 1u) << c.text;
  }
}

TEST(DisplayOptions, SizesAndModesAreReadStrictly) {
  struct Case {
    const char* text;
    bool ok;
    int width, height;
  };
  // Each side runs from 1 to 16384 and the separator may be x or X. Signs, spaces and trailing
  // characters are refused, although a lenient number reader would accept some of them.
  const Case sizes[] = {
      {"1920x1080", true, 1920, 1080}, {"800X600", true, 800, 600},   {"1x16384", true, 1, 16384},
      {"1920x", false, 0, 0},          {"x1080", false, 0, 0},         {"1920x1080x32", false, 0, 0},
      {"0x600", false, 0, 0},          {"16385x600", false, 0, 0},     {"-800x600", false, 0, 0},
      {"+800x600", false, 0, 0},       {"800 x600", false, 0, 0},      {"800x600 ", false, 0, 0},
      {"99999999999x1", false, 0, 0},  {"", false, 0, 0},              {"800*600", false, 0, 0},
  };
  for (const Case& c : sizes) {
    // Starting from -1, a value no valid size can have, shows that a successful parse writes both
    // results.
    int width = -1, height = -1;
    std::string error;
    EXPECT_EQ(parse_display_size(c.text, width, height, error), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(width, c.width) << c.text;
      EXPECT_EQ(height, c.height) << c.text;
    } else {
      // The message must quote the rejected text, so a user can see which option was misread.
      EXPECT_NE(error.find(c.text), std::string::npos) << c.text << " gave " << error;
    }
  }

  // The list starts with a mode of its own; ending up with 2 entries and not 3 proves that a
  // successful parse replaces the contents.
  std::vector<DisplayMode> modes{{1, 1, 32}};
  std::string error;
  ASSERT_TRUE(parse_display_modes("1280x1024x32,800x600x16", modes, error)) << error;
  ASSERT_EQ(modes.size(), 2u);
  EXPECT_EQ(modes[0].width, 1280);
  EXPECT_EQ(modes[0].height, 1024);
  EXPECT_EQ(modes[0].bits, 32);
  EXPECT_EQ(modes[1].bits, 16);
  // A faulty item is named and the list stays as it was.
  for (const char* bad : {"800x600x24", "800x600", "800x600x32,", ",800x600x32", "800x600x32,,640x480x32",
                          "800x600x32x1", "0x600x32", ""}) {
    EXPECT_FALSE(parse_display_modes(bad, modes, error)) << bad;
    EXPECT_EQ(modes.size(), 2u) << bad;
    EXPECT_NE(error.find("WxHxBPP"), std::string::npos) << bad;
  }
}

// Shared base of the tests below. Googletest builds a new fixture for each test, so the kit, its
// clock and its queued events start afresh.
struct Headless : ::testing::Test {
  Kit kit;
  // The platform goes in first because setting the mode and init both work through it. A failed
  // ASSERT leaves this helper alone; the test body that called it carries on.
  void start(const HeadlessOptions& options = {}) {
    kit.platform = make_headless_platform(options);
    ASSERT_EQ(set_graphics_mode(kit, 320, 240), 0);
    ASSERT_EQ(init(kit), 0);
  }
  // Events are handed over after start(), since the queue belongs to the running platform. They
  // take effect at a later process_messages, not here.
  void script(const char* text) {
    std::vector<InputEvent> events;
    std::string error;
    ASSERT_TRUE(parse_events(text, events, error)) << error;
    queue_events(kit, std::move(events));
  }
  // read_keys fills 256 entries, so scan must lie between 0 and 255. The answer reflects the last
  // pump.
  bool key(int scan) {
    std::uint8_t keys[256];
    read_keys(kit, keys);
    return keys[scan] != 0;
  }
};

// The frame number is the count of presents so far. process_messages applies what is due on the
// current frame and present moves on to the next, so the test alternates the two and looks at the
// input in between.
TEST_F(Headless, ScriptedInputArrivesOnItsFrame) {
  start();
  script(
      "0 keydown 30\n"
      "1 click 10 20\n"
      "2 key 57\n"
      "2 wheel 3\n"
      "3 keyup 30\n"
      "3 wheel -1\n"
      "4 drop /games/demo/a.txt\n"
      "4 press right\n"
      "5 release right\n"
      "5 move -4 -8\n"
      "6 close\n");
  // Frame 0: before any present.
  ASSERT_EQ(process_messages(kit), 0);
  EXPECT_TRUE(key(30));
  EXPECT_EQ(mouse_buttons(kit), 0);
  ASSERT_EQ(process_messages(kit), 0);  // a second pump in the same frame changes nothing
  EXPECT_EQ(mouse_buttons(kit), 0);
  present(kit);

  ASSERT_EQ(process_messages(kit), 0);  // frame 1: the click presses
  int x = 0, y = 0;
  mouse_position(kit, x, y);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 20);
  EXPECT_EQ(mouse_buttons(kit), kMouseLeft);
  present(kit);

  ASSERT_EQ(process_messages(kit), 0);  // frame 2: released, Space down, wheel
  EXPECT_EQ(mouse_buttons(kit), 0);
  EXPECT_TRUE(key(57));
  EXPECT_TRUE(key(30));
  present(kit);

  ASSERT_EQ(process_messages(kit), 0);  // frame 3: Space up after one frame, A up
  // The key event pressed Space on frame 2 and lifts it here by itself; scan code 30 went down on
  // frame 0 and needed its own keyup.
  EXPECT_FALSE(key(57));
  EXPECT_FALSE(key(30));
  EXPECT_EQ(read_wheel(kit), 2);  // 3 then -1, summed until read
  EXPECT_EQ(read_wheel(kit), 0);
  present(kit);

  ASSERT_EQ(process_messages(kit), 0);
  ASSERT_EQ(dropped_files(kit).size(), 1u);
  EXPECT_EQ(dropped_files(kit)[0], "/games/demo/a.txt");
  clear_dropped_files(kit);
  EXPECT_TRUE(dropped_files(kit).empty());
  // A press holds until its release line, unlike the click of frame 1, which let go a frame later.
  EXPECT_EQ(mouse_buttons(kit), kMouseRight);
  present(kit);

  ASSERT_EQ(process_messages(kit), 0);
  EXPECT_EQ(mouse_buttons(kit), 0);
  mouse_position(kit, x, y);
  // Positions left of and above the picture are passed on as they are, not clamped to 0.
  EXPECT_EQ(x, -4);
  EXPECT_EQ(y, -8);
  present(kit);

  // Six presents have gone by, so the close is due. The closed state lasts: a second pump reports
  // it again, and neither pump adds to the frame count.
  EXPECT_EQ(process_messages(kit), -1);  // frame 6: closed
  EXPECT_EQ(process_messages(kit), -1);
  EXPECT_EQ(presented_frames(kit), 6);
}

TEST(EventFile, ControllerLinesNameButtonsAndAxes) {
  std::vector<InputEvent> events;
  std::string error;
  ASSERT_TRUE(parse_events("1 pad a\n2 paddown rightshoulder\n3 padup dpleft\n4 padaxis righty -32768\n"
                           "5 padaxis righttrigger 32767\n6 pad back\n",
                           events, error))
      << error;
  struct Expect {
    Kind kind;
    int value, amount;
  };
  // For an axis the value says which one and the amount how far it is moved; button events leave
  // the amount at 0. Both ends of the 16-bit range are covered.
  const Expect expected[] = {{Kind::Pad, kPadA, 0},         {Kind::PadDown, kPadRightShoulder, 0},
                             {Kind::PadUp, kPadLeft, 0},    {Kind::PadAxis, kPadRightY, -32768},
                             {Kind::PadAxis, kPadRightTrigger, 32767}, {Kind::Pad, kPadBack, 0}};
  ASSERT_EQ(events.size(), std::size(expected));
  for (std::size_t i = 0; i < events.size(); ++i) {
    // The script puts its events on frames 1 to 6 in order, so entry i belongs to frame i + 1.
    EXPECT_EQ(events[i].frame, static_cast<int>(i) + 1) << i;
    EXPECT_EQ(events[i].kind, expected[i].kind) << i;
    EXPECT_EQ(events[i].value, expected[i].value) << i;
    EXPECT_EQ(events[i].amount, expected[i].amount) << i;
  }
}

TEST_F(Headless, ControllerEventsArriveOnTheirFrame) {
  start();
  script(
      "1 pad start\n"
      "1 paddown leftshoulder\n"
      "2 padaxis leftx -20000\n"
      "3 padup leftshoulder\n");
  ASSERT_EQ(process_messages(kit), 0);
  EXPECT_EQ(kit.input.pads, 0);  // nothing plugged in before the first controller event
  present(kit);
  ASSERT_EQ(process_messages(kit), 0);
  EXPECT_EQ(kit.input.pads, 1);
  // Buttons come as a bit mask, so two held together are compared as one value; a stray third
  // button would fail the test too.
  EXPECT_EQ(pad_buttons(kit), pad_bit(kPadStart) | pad_bit(kPadLeftShoulder));
  present(kit);
  ASSERT_EQ(process_messages(kit), 0);  // Start up after one frame, the shoulder held
  EXPECT_EQ(pad_buttons(kit), pad_bit(kPadLeftShoulder));
  EXPECT_EQ(pad_axis(kit, kPadLeftX), -20000);
  EXPECT_EQ(pad_axis(kit, kPadAxes), 0);
  present(kit);
  ASSERT_EQ(process_messages(kit), 0);
  EXPECT_EQ(pad_buttons(kit), 0);
}

// A and B work a typing field as Enter and Esc do; B on a field already
// confirmed changes nothing.
TEST_F(Headless, ControllerAConfirmsAndBCancelsATypingField) {
  start();
  // The second of each pair is the field state expected after the button: 1 for confirmed, 2 for
  // cancelled.
  for (const auto& [button, state] : {std::pair{"a", 1}, std::pair{"b", 2}}) {
    int field = make_input_field(kit, 8);
    activate_input_field(kit, field);
    // The line is stamped with the current frame so that the very next pump applies it. Each pass
    // presents twice, which gives "0 pad a" and then "2 pad b".
    script((std::to_string(presented_frames(kit)) + " pad " + button + "\n").c_str());
    ASSERT_EQ(process_messages(kit), 0);
    EXPECT_EQ(input_field_state(kit, field), state) << button;
    present(kit);
    // A pad press lasts one frame. This extra pump lets the button come up before the next pass
    // presses another.
    ASSERT_EQ(process_messages(kit), 0);
    present(kit);
    delete_input_field(kit, field);
  }
}

TEST_F(Headless, LateEventsAreAppliedAtTheNextPump) {
  start();
  present(kit);
  present(kit);
  // Two presents have put the run on frame 2, so an event for frame 1 is overdue. It must be
  // applied late, not dropped, or a key could be lost whenever a script is queued in mid-run.
  script("1 keydown 2\n");
  ASSERT_EQ(process_messages(kit), 0);
  EXPECT_TRUE(key(2));
}

TEST_F(Headless, FrameLimitEndsTheRun) {
  HeadlessOptions options;
  // Frames 0 and 1 run normally; the pump after the second present finds the limit reached and
  // returns -1, just as a closed window does.
  options.frame_limit = 2;
  start(options);
  EXPECT_EQ(process_messages(kit), 0);
  present(kit);
  EXPECT_EQ(process_messages(kit), 0);
  present(kit);
  EXPECT_EQ(process_messages(kit), -1);
}

// Time is the start of the frame plus one millisecond for every 64 reads within it. A loop that
// waits on the clock without presenting therefore still sees time pass and can end.
TEST_F(Headless, VirtualClockStepsWithPresentsAndCreepsWithReads) {
  HeadlessOptions options;
  options.ms_per_frame = 16;
  start(options);
  EXPECT_EQ(now_ms(kit), 0);
  present(kit);
  for (int read = 1; read < 64; ++read) ASSERT_EQ(now_ms(kit), 16) << read;  // reads 1..63
  EXPECT_EQ(now_ms(kit), 17);  // the 64th read of the frame
  present(kit);
  // The step counts from the start of the previous frame, not from the 17 last read, so light
  // polling does not shift the frame times.
  EXPECT_EQ(now_ms(kit), 32);  // previous present (16) + 16
  // A frame that polls the clock 64 * 20 times runs 20 ms past its start.
  int last = 0;
  // With the read above, these 1279 make 1280 in this frame. 1280 / 64 = 20, so the last one gives
  // 32 + 20 = 52.
  for (int read = 1; read < 64 * 20; ++read) last = now_ms(kit);
  EXPECT_EQ(last, 52);
  present(kit);
  EXPECT_EQ(now_ms(kit), 52);  // already past 32 + 16: the present keeps the time
  present(kit);
  // The frame that began at 52 is the new base: 52 + 16 = 68. Time lost to polling is not caught
  // up later.
  EXPECT_EQ(now_ms(kit), 68);
}

TEST_F(Headless, SoundIsMixedByTheVirtualClockAndCaptured) {
  HeadlessOptions options;
  options.ms_per_frame = 20;  // 882 mixer frames a present
  options.capture_audio = true;
  start(options);
  ASSERT_EQ(open_audio(kit), 0);
  EXPECT_EQ(kit.audio->device, 0u);  // no output device, however fast the run goes
  ASSERT_EQ(stream_open(kit, kMixRate, 1), 0);
  // The stream is mono, so 1000 samples are 1000 frames, more than one present plays and fewer
  // than two.
  ASSERT_EQ(stream_write(kit, std::vector<std::int16_t>(1000, 16384)), 1000);
  // Writing alone plays nothing; the mixer moves with the virtual clock, which has not advanced
  // yet.
  EXPECT_EQ(stream_played_frames(kit), 0);
  present(kit);
  EXPECT_EQ(stream_played_frames(kit), 882);  // exactly the present's 20 ms
  present(kit);
  // The second present could play 882 more frames but finds 1000 - 882 = 118 left, and the count
  // stops there.
  EXPECT_EQ(stream_played_frames(kit), 1000);  // then the stream runs dry
  const std::vector<std::int16_t>& captured = captured_audio(kit);
  // Capture goes on through the silence: two presents give 2 * 882 = 1764 frames of two samples
  // each.
  ASSERT_EQ(captured.size(), 2u * 1764);  // 40 ms of stereo
  EXPECT_EQ(captured[0], 16384);
  // Samples alternate left and right, so this is the right side of the last stream frame, number
  // 999. It shows that mono reaches both sides at full level. Index 2 * 1000 is the first silent
  // frame.
  EXPECT_EQ(captured[2 * 999 + 1], 16384);
  EXPECT_EQ(captured[2 * 1000], 0);
  close_audio(kit);
}

TEST_F(Headless, DisplayValuesComeFromTheOptions) {
  HeadlessOptions options;
  options.desktop_width = 1280;
  options.desktop_height = 1024;
  options.work_area_width = 1280;
  options.work_area_height = 728;
  options.refresh_rate = 75;
  // The modes are reported in the order given here, unsorted, which the check on the third entry's
  // 16 bits relies on.
  options.modes = {{800, 600, 32}, {1280, 1024, 32}, {640, 480, 16}};
  start(options);
  int w = 0, h = 0;
  desktop_size(kit, w, h);
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 1024);
  work_area_size(kit, w, h);
  EXPECT_EQ(h, 728);
  EXPECT_EQ(refresh_rate(kit), 75);
  ASSERT_EQ(display_modes(kit).size(), 3u);
  EXPECT_EQ(display_modes(kit)[2].bits, 16);

  // Full screen needs a listed mode; the graphics mode itself is free.
  EXPECT_EQ(set_fullscreen(kit, true), -1);  // 320x240 is not listed
  EXPECT_FALSE(kit.display.fullscreen);
  ASSERT_EQ(set_graphics_mode(kit, 800, 600), 0);
  EXPECT_EQ(set_fullscreen(kit, true), 0);
  // A refused mode must leave everything as it was, so both the display size and the back buffer
  // are checked for the old width. If one changed without the other, drawing and showing would
  // disagree.
  EXPECT_EQ(set_graphics_mode(kit, 1000, 700), -1);  // not a full-screen mode
  EXPECT_EQ(kit.display.width, 800);
  EXPECT_EQ(kit.back_buffer.width, 800);
  EXPECT_EQ(set_fullscreen(kit, false), 0);
  // The same size that was refused in full screen is accepted once back in a window.
  EXPECT_EQ(set_graphics_mode(kit, 1000, 700), 0);

  set_window_scale(kit, 728.0 / 784.0);
  EXPECT_DOUBLE_EQ(window_scale(kit), 728.0 / 784.0);
}

TEST_F(Headless, FailingFullScreenRefusesEveryListedMode) {
  HeadlessOptions options;
  // The size set by start() is listed here on purpose: the refusal must come from fail_fullscreen
  // and not from a missing mode.
  options.modes = {{320, 240, 32}};
  options.fail_fullscreen = true;
  start(options);
  EXPECT_EQ(set_fullscreen(kit, true), -1);
  EXPECT_FALSE(kit.display.fullscreen);
  EXPECT_EQ(set_graphics_mode(kit, 640, 480), 0);  // a window still takes any graphics mode
}

TEST_F(Headless, PresentShowsTheBackBufferToTheCallback) {
  start();
  int frames = 0;
  kit.on_present = [&](const Image& frame) {
    // Counting the calls matters because the checks inside the callback would pass unnoticed if it
    // did not run. The count must be 1 after one present.
    ++frames;
    EXPECT_EQ(frame.width, 320);
    // The colour was given as 0x0000FF; the frame holds it with the top byte filled in as opaque.
    EXPECT_EQ(frame.pixels[0], 0xFF0000FFu);
  };
  fill_rect(kit, 0, 0, 1, 1, 0x0000FF);
  present(kit);
  EXPECT_EQ(frames, 1);
}

}  // namespace
}  // namespace quor::kit
