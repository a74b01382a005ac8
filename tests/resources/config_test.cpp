#include <gtest/gtest.h>

#include <cstring>

#include "kit/bytes.h"
#include "kit/sjis.h"
#include "resources/config.h"
#include "resources/config_text.h"

namespace quor {
namespace {

using Raw = std::array<std::uint8_t, kConfigSize>;

TEST(GameConfig, ScreenCodeWinsOverExplicitSize) {
  Raw raw{};
  kit::write_u16(raw, 512, 1000);
  kit::write_u16(raw, 514, 500);
  raw[520] = 3;
  GameConfig c = parse_game_config(raw);
  EXPECT_EQ(c.screen_width, 1280);
  EXPECT_EQ(c.screen_height, 720);
  raw[520] = 7;
  c = parse_game_config(raw);
  EXPECT_EQ(c.screen_width, 1000);
  EXPECT_EQ(c.screen_height, 500);
}

TEST(GameConfig, ShortFileReadsAsZerosAndLongFileStopsAt2048) {
  std::vector<std::uint8_t> short_file = {'M', 'a', 'k', 'e', 'r'};
  GameConfig c = parse_game_config(short_file);
  EXPECT_EQ(c.maker, "Maker");
  EXPECT_EQ(c.title, "");
  EXPECT_EQ(c.screen_width, 640);  // code 0

  std::vector<std::uint8_t> long_file(5000, 'x');
  c = parse_game_config(long_file);
  EXPECT_EQ(c.maker.size(), 64u);  // a full field needs no terminator, and reading stops at its end
}

TEST(GameConfig, FieldsAtTheirOffsets) {
  Raw raw{};
  std::string name = kit::sjis("遥");
  std::memcpy(raw.data() + 208, name.data(), name.size());
  kit::write_u16(raw, 528, 38);               // layout A cell width
  kit::write_u16(raw, 560 + 22, 77);          // layout B text y
  raw[1544] = 200;                            // window opacity
  raw[1549] = 99;                             // loop effect volume
  kit::write_u16(raw, 1216 + 34 * 2, 55001);  // custom option 2 names G1: beyond a signed 16-bit value
  kit::write_u16(raw, 760 + 8 * 5, 1);        // region 5: all four values positive
  kit::write_u16(raw, 762 + 8 * 5, 2);
  kit::write_u16(raw, 764 + 8 * 5, 3);
  kit::write_u16(raw, 766 + 8 * 5, 4);
  kit::write_u16(raw, 760 + 8 * 6, 1);        // region 6: one value zero
  GameConfig c = parse_game_config(raw);
  EXPECT_EQ(c.default_names[1], name);
  EXPECT_EQ(c.layout_a.cell_width, 38);
  EXPECT_EQ(c.layout_b.text_y, 77);
  EXPECT_EQ(c.window_opacity, 200);
  EXPECT_EQ(c.default_volumes[4], 99);
  EXPECT_EQ(c.custom_options[2].variable_code, 55001);
  EXPECT_EQ(c.settings_region_state[5], 1);
  EXPECT_EQ(c.settings_region_state[6], 0);
  EXPECT_EQ(c.settings_region_state[71], 1);  // always present
  EXPECT_EQ(c.settings_region_state[72], 1);
}

TEST(GameConfig, SliderStepButtonsGiveSlidersTheirState) {
  Raw raw{};
  kit::write_u16(raw, 1672 + 8, 20);     // step button width
  kit::write_u16(raw, 1600 + 8 * 8, 5);  // region 81 present
  kit::write_u16(raw, 1602 + 8 * 8, 5);
  kit::write_u16(raw, 1604 + 8 * 8, 9);
  kit::write_u16(raw, 1606 + 8 * 8, 9);
  GameConfig c = parse_game_config(raw);
  EXPECT_EQ(c.settings_region_state[23], 2);  // volume sliders always
  EXPECT_EQ(c.settings_region_state[27], 2);
  EXPECT_EQ(c.settings_region_state[29], 0);  // absent stays absent
  EXPECT_EQ(c.settings_region_state[71], 2);
  EXPECT_EQ(c.settings_region_state[81], 2);
}

TEST(ConfigText, DumpThenBuildGivesTheSameBytes) {
  Raw raw{};
  for (int i = 0; i < kConfigSize; ++i) raw[i] = static_cast<std::uint8_t>((i * 37 + 11) & 0xFF);
  std::string title = kit::sjis("星降る坂");
  std::memcpy(raw.data() + 64, title.data(), title.size());
  raw[64 + title.size()] = 0;  // garbage after the NUL stays as it was
  Raw rebuilt{};
  std::string error;
  std::string text = dump_config_text(raw);
  ASSERT_TRUE(build_config_from_text(text, rebuilt, error)) << error;
  EXPECT_EQ(rebuilt, raw);
  EXPECT_NE(text.find("星降る坂"), std::string::npos);
}

TEST(ConfigText, BuildErrorsNameTheField) {
  Raw out{};
  std::string error;
  EXPECT_FALSE(build_config_from_text("screen_width = 70000\n", out, error));
  EXPECT_NE(error.find("screen_width"), std::string::npos);
  EXPECT_FALSE(build_config_from_text("layout_a = [1, 2]\n", out, error));
  EXPECT_NE(error.find("layout_a"), std::string::npos);
  EXPECT_FALSE(build_config_from_text("title = \"" + std::string(70, 'x') + "\"\n", out, error));
  EXPECT_FALSE(build_config_from_text("title = = 3\n", out, error));
  EXPECT_NE(error.find("line 1"), std::string::npos);
}

// A whole float is the integer it names; any other float is refused, a
// huge one too (casting 40E95 to an integer was undefined behaviour).
TEST(ConfigText, ANumberFieldTakesIntegersAndWholeFloatsOnly) {
  Raw as_integer{}, as_float{};
  std::string error;
  ASSERT_TRUE(build_config_from_text("base_text_size = 18\n", as_integer, error)) << error;
  ASSERT_TRUE(build_config_from_text("base_text_size = 18.0\n", as_float, error)) << error;
  EXPECT_EQ(as_integer, as_float);
  for (const char* value : {"40E95", "-40E95", "18.5", "nan", "inf", "-inf", "\"18\"", "true"}) {
    Raw out{};
    EXPECT_FALSE(build_config_from_text(std::string("base_text_size = ") + value + "\n", out, error)) << value;
    EXPECT_NE(error.find("base_text_size"), std::string::npos) << value << ": " << error;
  }
}

}  // namespace
}  // namespace quor
