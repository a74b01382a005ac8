// The demo game's settings screen. Every control is drawn at its region of
// games/demo/config.toml, in one of three looks: plain ("sys_cfg1"), lit
// ("sys_cfg2": a chosen radio, a switch that is on) and hovered ("sys_cfg4").
// The engine cuts each control out of the lit or hover picture at its own
// rectangle, so outside the controls the three pictures are the same.
#include "settings_pictures.h"

namespace demo {
namespace {

using quor::kit::Image;

// The rectangles and label positions in the tables below are absolute pixels on this 1280 x 720
// canvas.
constexpr int kW = 1280, kH = 720;
// kPale is for labels on the dark fills, kInk for those on the gold fill of a lit choice.
constexpr Rgba kGold{232, 200, 120}, kInk{20, 24, 40}, kPale{200, 196, 180};

enum class Look { Plain, Lit, Hover };
enum class Kind { Choice, Slider, Button };

// The rectangle is absolute, with x1, y1 at the top left. A slider leaves its label empty, because
// its name stands at the left of its row and comes from kRowLabels.
struct Control {
  int region;
  Kind kind;
  const char* label;
  int x1, y1, x2, y2;
};

// The regions of config.toml, with the step buttons of the sliders at
// (-34, 8) and (270, 8), 24 x 24.
constexpr Control kControls[] = {
    {0, Kind::Choice, "ウィンドウ", 240, 110, 370, 150},
    {1, Kind::Choice, "フルスクリーン", 380, 110, 550, 150},
    {11, Kind::Choice, "既読のみ", 240, 162, 350, 202},
    {12, Kind::Choice, "既読＋切替", 360, 162, 490, 202},
    {13, Kind::Choice, "すべて", 500, 162, 600, 202},
    {14, Kind::Choice, "メニュー", 240, 214, 312, 254},
    {15, Kind::Choice, "窓消し", 316, 214, 388, 254},
    {16, Kind::Choice, "スキップ", 392, 214, 464, 254},
    {17, Kind::Choice, "オート", 468, 214, 540, 254},
    {18, Kind::Choice, "設定", 544, 214, 616, 254},
    {73, Kind::Choice, "色を変える", 240, 266, 380, 306},
    {74, Kind::Choice, "そのまま", 390, 266, 510, 306},
    {5, Kind::Choice, "効果あり", 240, 318, 360, 358},
    {6, Kind::Choice, "すばやく", 370, 318, 490, 358},
    {7, Kind::Choice, "止める", 240, 370, 340, 410},
    {8, Kind::Choice, "続ける", 350, 370, 450, 410},
    {77, Kind::Choice, "窓の中", 240, 422, 360, 462},
    {78, Kind::Choice, "一覧画面", 370, 422, 500, 462},
    {48, Kind::Choice, "なし", 240, 474, 310, 514},
    {49, Kind::Choice, "少し", 316, 474, 386, 514},
    {50, Kind::Choice, "ふつう", 392, 474, 472, 514},
    {51, Kind::Choice, "たくさん", 478, 474, 578, 514},
    {28, Kind::Button, "声のテスト", 240, 526, 380, 566},
    {30, Kind::Button, "フォント", 390, 526, 530, 566},
    {23, Kind::Slider, "", 840, 110, 1100, 150},
    {24, Kind::Slider, "", 840, 162, 1100, 202},
    {25, Kind::Slider, "", 840, 214, 1100, 254},
    {26, Kind::Slider, "", 840, 266, 1100, 306},
    {27, Kind::Slider, "", 840, 318, 1100, 358},
    {29, Kind::Slider, "", 840, 370, 1100, 410},
    {71, Kind::Slider, "", 840, 422, 1100, 462},
    {81, Kind::Slider, "", 840, 474, 1100, 514},
    {19, Kind::Choice, "再生", 1150, 162, 1220, 202},
    {20, Kind::Choice, "再生", 1150, 214, 1220, 254},
    {21, Kind::Choice, "再生", 1150, 266, 1220, 306},
    {22, Kind::Choice, "再生", 1150, 318, 1220, 358},
    {32, Kind::Choice, "遥", 840, 526, 940, 566},
    {33, Kind::Choice, "湊", 950, 526, 1050, 566},
    {66, Kind::Button, "初期値に戻す", 240, 600, 400, 648},
    {67, Kind::Button, "タイトルへ", 420, 600, 560, 648},
    {68, Kind::Button, "ゲーム終了", 580, 600, 720, 648},
    {65, Kind::Button, "キャンセル", 900, 600, 1040, 648},
    {64, Kind::Button, "閉じる", 1060, 600, 1200, 648},
};
// Offsets from the slider's top left corner. For the bar 840..1100 at y 110 the buttons cover
// 806..830 and 1110..1134, y 118..142, a gap of 10 on either side. The 270 holds only for bars 260
// wide, so another width needs another offset.
constexpr int kStepX[2] = {-34, 270}, kStepY = 8, kStepSide = 24;
// The knob is as tall as a slider's row, and its width also sets where the ticks stand in
// slider().
constexpr int kKnobW = 20, kKnobH = 40;

// Each y repeats the y1 of the controls in the same row, so moving a row means changing both
// tables.
struct RowLabel {
  const char* text;
  int x, y;  // the top of the row
};
constexpr RowLabel kRowLabels[] = {
    {"画面", 80, 110},         {"スキップ", 80, 162},      {"右クリック", 80, 214},  {"既読の文字", 80, 266},
    {"背景の切替", 80, 318},   {"クリックで声を", 80, 370}, {"バックログ", 80, 422}, {"流れ星の数", 80, 474},
    {"全体の音量", 680, 110},  {"音楽", 680, 162},          {"声", 680, 214},         {"効果音", 680, 266},
    {"環境音", 680, 318},      {"窓の濃さ", 680, 370},      {"オートの速さ", 680, 422}, {"文字の速さ", 680, 474},
    {"登場人物の声", 680, 526},
};

// Centred in the box, smaller when the label would touch its edges.
void label_in(Image& image, const char* label, int x1, int y1, int x2, int y2, Rgba ink) {
  // The size falls from 18 until 5 pixels are free on each side, but stops at 12 even if the label
  // is still too wide. A 24-wide step button leaves 14 for its sign.
  int em = 18;
  while (em > 12 && text_width(label, "gothic", em) > x2 - x1 - 10) --em;
  const int width = text_width(label, "gothic", em);
  // The y given to text() is the baseline, set below the middle by two fifths of the size. In a
  // box from 110 to 150 at size 18 that is 130 + 7 = 137, level with the row label drawn at 110 +
  // 27.
  text(image, label, "gothic", em, (x1 + x2 - width) / 2, (y1 + y2) / 2 + em * 2 / 5, ink);
}

void choice(Image& image, const Control& c, Look look) {
  Rgba fill{24, 30, 70, 150}, line{kGold.r, kGold.g, kGold.b, 90}, ink = kPale;
  if (look == Look::Lit) fill = {kGold.r, kGold.g, kGold.b, 235}, line = {255, 240, 200}, ink = kInk;
  if (look == Look::Hover) fill = {70, 90, 170, 235}, line = {255, 240, 190}, ink = {255, 250, 235};
  rounded_rect(image, c.x1, c.y1, c.x2, c.y2, 12, fill);
  rounded_outline(image, c.x1, c.y1, c.x2, c.y2, 12, 1.5, line);
  label_in(image, c.label, c.x1, c.y1, c.x2, c.y2, ink);
}

// A groove along the bar with ticks; the knob travels over it.
void slider(Image& image, const Control& c, Look look) {
  // A slider has no lit state, so Lit draws the same as Plain.
  const bool hovered = look == Look::Hover;
  const Rgba groove = hovered ? Rgba{255, 236, 170} : Rgba{kGold.r, kGold.g, kGold.b, 150};
  // Painted before the groove and the ticks so that they lie on top of the glow.
  if (hovered) rounded_rect(image, c.x1 - 4, c.y1 + 4, c.x2 + 4, c.y2 - 4, 8, {70, 90, 170, 120});
  rounded_rect(image, c.x1 + 8, c.y1 + 17, c.x2 - 8, c.y1 + 23, 3, groove);
  for (int i = 0; i <= 4; ++i) {
    // Ticks mark the knob's centre at each quarter of its travel, which is the bar less one knob
    // width. For 840..1100 they start at 850, 910, 970, 1030 and 1090.
    const int x = c.x1 + kKnobW / 2 + i * (c.x2 - c.x1 - kKnobW) / 4;
    rect(image, x, c.y1 + 27, x + 2, c.y1 + 33, groove);
  }
  for (int part = 0; part < 2; ++part) {
    const int x = c.x1 + kStepX[part], y = c.y1 + kStepY;
    // Serves only to hold the corners and the sign. The shape is drawn here and not by button(),
    // whose corner radius of 14 is too round for a 24-pixel square.
    Control button{c.region, Kind::Button, part == 0 ? "－" : "＋", x, y, x + kStepSide, y + kStepSide};
    Rgba fill = hovered ? Rgba{96, 108, 190, 245} : Rgba{30, 38, 88, 220};
    rounded_rect(image, button.x1, button.y1, button.x2, button.y2, 6, fill);
    rounded_outline(image, button.x1, button.y1, button.x2, button.y2, 6, 1.2, hovered ? Rgba{255, 240, 190} : kGold);
    label_in(image, button.label, button.x1, button.y1, button.x2, button.y2, hovered ? Rgba{255, 250, 235} : kPale);
  }
}

// Lit falls through to the plain colours, as a push button has no switched-on state.
void button(Image& image, const Control& c, Look look) {
  const bool hovered = look == Look::Hover;
  rounded_rect(image, c.x1, c.y1, c.x2, c.y2, 14, hovered ? Rgba{96, 108, 190, 245} : Rgba{30, 38, 88, 230});
  rounded_outline(image, c.x1, c.y1, c.x2, c.y2, 14, 1.5, hovered ? Rgba{255, 240, 190} : kGold);
  label_in(image, c.label, c.x1, c.y1, c.x2, c.y2, hovered ? Rgba{255, 250, 235} : kPale);
}

// The look reaches only the controls. Background, panel and row labels must stay independent of
// it, or a control cut from another picture would show a seam.
Image settings_screen(Look look) {
  Image image = blank(kW, kH);
  vertical_gradient(image, 0, kH, {10, 14, 44}, {52, 34, 80});
  stars(image, 0, 0, kW, kH, 180, 21);
  // The panel ends at 580, so the bottom row of buttons, from 600 to 648, stands below it on the
  // open background.
  rounded_rect(image, 40, 90, kW - 40, 580, 20, {8, 12, 36, 200});
  rounded_outline(image, 44, 94, kW - 44, 576, 17, 1.5, {kGold.r, kGold.g, kGold.b, 140});
  // A hairline between the columns: the left controls end at 616 and the right labels begin at
  // 680.
  rect(image, 640, 110, 641, 560, {kGold.r, kGold.g, kGold.b, 80});
  text(image, "設定", "mincho", 40, 60, 66, {250, 240, 215});
  for (const RowLabel& l : kRowLabels) text(image, l.text, "gothic", 18, l.x, l.y + 27, kPale);
  for (const Control& c : kControls) {
    // There is no default, so a new Kind needs its own case here or its controls are left undrawn.
    switch (c.kind) {
      case Kind::Choice: choice(image, c, look); break;
      case Kind::Slider: slider(image, c, look); break;
      case Kind::Button: button(image, c, look); break;
    }
  }
  return image;
}

// A gold knob with a light edge, its corners rounded off.
Image knob() {
  Image image = blank(kKnobW, kKnobH);
  rounded_rect(image, 0, 0, kKnobW, kKnobH, 7, {255, 240, 200});
  // Two pixels in from the edge with a radius two smaller, which keeps the light rim evenly wide
  // round the corners.
  rounded_rect(image, 2, 2, kKnobW - 2, kKnobH - 2, 5, kGold);
  rect(image, kKnobW / 2 - 1, 10, kKnobW / 2 + 1, kKnobH - 10, {150, 110, 60});
  return image;
}

}  // namespace

// Each entry pairs a picture's name with the function that draws it. The lambdas fix the look for
// settings_screen, while knob takes no argument and is passed directly.
std::vector<NamedPicture> settings_pictures() {
  return {
      {"sys_cfg1", [] { return settings_screen(Look::Plain); }},
      {"sys_cfg2", [] { return settings_screen(Look::Lit); }},
      {"sys_cfg3", knob},
      {"sys_cfg4", [] { return settings_screen(Look::Hover); }},
  };
}

}  // namespace demo
