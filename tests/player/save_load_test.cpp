// Saving and loading whole games on the engine rig: a scene saved, changed
// and loaded comes back field for field and pixel for pixel.
#include <gtest/gtest.h>

#include "core/frame.h"
#include "graphics/layers.h"
#include "graphics/transition.h"
#include "save_rig.h"

namespace quor {
namespace {

constexpr char kScene[] = R"(@BG ROOM,0
@SPR A,0
@FACE F,0
!V5 = 7
!D3 = -9
!L2 = 300
>$0
一行目です。\
二行目です。
@CLICK
)";

std::vector<std::uint32_t> settled_frame(test::SaveRig& rig) {
  end_transition(rig.e);
  compose_frame(rig.e);
  return rig.kit.back_buffer.pixels;
}

TEST(SaveLoad, ASceneChangedAfterSavingComesBackWhole) {
  test::SaveRig rig("save-round-trip");
  rig.run_script(kScene);
  ASSERT_EQ(rig.e.typing.page_lines.size(), 2u);
  const std::vector<std::uint32_t> saved_frame = settled_frame(rig);
  const auto laid = rig.laid_out();
  const kit::Image layer_before = rig.text_layer();
  const int left = rig.e.typing.left_offset;
  const int resume = rig.e.interpreter.command_start;  // the page wait runs again
  ASSERT_EQ(save_game(rig.e, 1), 0);

  // Everything the save holds is changed.
  set_background(rig.e, "HALL", -1);
  clear_sprites(rig.e, -1);
  hide_face(rig.e);
  clear_page(rig.e);
  rig.e.vars.v[5] = 1;
  rig.e.vars.d[3] = 2;
  rig.e.vars.l[2] = 3;
  rig.add_script("OTHER", "@CLICK\n");
  ASSERT_EQ(change_script(rig.e, "OTHER", false), 0);

  ASSERT_EQ(load_game(rig.e, 1), 0);
  EXPECT_EQ(rig.e.layers.background_name, "ROOM");
  EXPECT_EQ(rig.e.layers.slot_count, 1);
  EXPECT_EQ(rig.e.window.face.name, "#F");
  EXPECT_EQ(rig.e.vars.v[5], 7);
  EXPECT_EQ(rig.e.vars.d[3], -9);
  EXPECT_EQ(rig.e.vars.l[2], 300);
  EXPECT_EQ(rig.story().name, "MAIN");
  EXPECT_EQ(rig.story().resume_offset, resume);
  EXPECT_EQ(rig.e.typing.page_lines, (std::vector<std::string>{kit::sjis("一行目です。"), kit::sjis("二行目です。")}));
  EXPECT_EQ(rig.e.transition.kind, 15);
  const std::vector<std::uint32_t> loaded_frame = settled_frame(rig);
  EXPECT_EQ(rig.laid_out(), laid);
  EXPECT_EQ(rig.e.typing.left_offset, left);
  EXPECT_TRUE(rig.text_layer().pixels == layer_before.pixels);
  for (std::size_t i = 0; i < layer_before.pixels.size(); ++i)
    if (layer_before.pixels[i] != rig.text_layer().pixels[i]) { ADD_FAILURE() << "layer " << i % layer_before.width << "," << i / layer_before.width << " " << std::hex << rig.text_layer().pixels[i] << " " << layer_before.pixels[i]; break; }
  EXPECT_TRUE(loaded_frame == saved_frame);
  for (std::size_t i = 0; i < loaded_frame.size(); ++i)
    if (loaded_frame[i] != saved_frame[i]) { ADD_FAILURE() << "pixel " << i % 640 << "," << i / 640 << " " << std::hex << loaded_frame[i] << " " << saved_frame[i]; break; }
  for (auto& r : rig.take_reports()) ADD_FAILURE() << r;
}

}  // namespace
}  // namespace quor
