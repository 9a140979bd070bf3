/*
 * Draws small lists of commands through the offscreen renderer and checks the resulting pixels,
 * cache counters and error texts, then checks how the font files are found. The helpers build a
 * list on a known background, the fixture's Shoot turns it into pixels, and the tests sample
 * points whose colours can be worked out by hand. The cache tests depend on the order of their
 * Draw calls, because the counters keep adding up within one renderer. The font tests run the
 * lookup over a temporary folder with a scripted fontconfig answer, so what it should find does
 * not depend on the machine, apart from those that ask for the real fonts.
 */
#include "platform/sdl/offscreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/log.h"
#include "pixels.h"
#include "platform/sdl/sdl_renderer.h"

namespace platform::sdl {
namespace {

using engine::DrawCommand;
using engine::DrawList;
using test::ColorNear;
using test::Pixels;
using test::Rgb;
using test::Rgba;

constexpr Rgba BACKGROUND{0xFF, 0xE8, 0xF0, 0xFF};

DrawList ListOn(Rgba _clear = BACKGROUND) {
  DrawList list;
  // Colour channels are passed on as numbers from 0 to 255, but opacity is a fraction, so an alpha
  // of 255 becomes 1.0.
  list.clearColor = Rgb(_clear.r, _clear.g, _clear.b, static_cast<float>(_clear.a) / 255.0f);
  return list;
}

DrawCommand RectCommand(engine::Rect _rect, engine::Color _color) {
  DrawCommand c;
  c.kind = DrawCommand::Kind::RECT;
  c.rect = _rect;
  c.color = _color;
  return c;
}

DrawCommand ImageCommand(engine::Rect _rect, engine::Color _color) {
  DrawCommand c = RectCommand(_rect, _color);
  // The kind is overwritten after the rectangle is built, so an image shares the rect and colour
  // set-up and leaves its other fields at their defaults until a test changes them.
  c.kind = DrawCommand::Kind::IMAGE;
  // The tests here expect the flat colour and not a picture, so they count on this name having no
  // image to show.
  c.sprite = "Anima_001";
  return c;
}

// Alignment is 0 for left, 1 for centre and 2 for right. The default colour is dark, so that the
// ink stands out from the pale background when the tests count dark pixels.
DrawCommand TextCommand(engine::Rect _rect, std::string _text, float _size, int _align = 1, bool _bold = false,
                        engine::Color _color = Rgb(0x3A, 0x2E, 0x4F)) {
  DrawCommand c;
  c.kind = DrawCommand::Kind::TEXT;
  c.rect = _rect;
  c.color = _color;
  c.text = std::move(_text);
  c.fontSize = _size;
  c.align = _align;
  c.bold = _bold;
  return c;
}

class OffscreenRenderer : public test::OffscreenFixture {};

TEST_F(OffscreenRenderer, ScreenshotShowsRectGradientAndText) {
  DrawList list = ListOn();
  list.commands.push_back(RectCommand({100, 100, 200, 150}, Rgb(255, 0, 0)));
  DrawCommand gradient = RectCommand({400, 100, 200, 400}, Rgb(0, 0, 255));
  gradient.gradient = true;
  gradient.colorBottom = Rgb(0, 255, 0);
  list.commands.push_back(gradient);
  list.commands.push_back(TextCommand({100, 900, 520, 100}, "Nappet 12:30", 56.0f));

  const Pixels p = Shoot(list);
  ASSERT_EQ(p.width(), 720);
  ASSERT_EQ(p.height(), 1280);

  // The red rectangle covers x 100 to 299 and y 100 to 249. The samples sit one or two pixels
  // inside its edges and about three outside them, so a shape that is shifted or sized wrongly by
  // a few pixels fails here.
  ExpectPixels(p, {
                      {200, 175, {255, 0, 0, 255}, 1},
                      {101, 101, {255, 0, 0, 255}, 1},
                      {298, 248, {255, 0, 0, 255}, 1},
                      {97, 175, BACKGROUND, 1},
                      {302, 175, BACKGROUND, 1},
                      {200, 97, BACKGROUND, 1},
                      {200, 252, BACKGROUND, 1},
                      {5, 5, BACKGROUND, 0},
                      {715, 1275, BACKGROUND, 0},
                  });

  // Blue at the top, green at the bottom, an even mix half way, steadily in between.
  const Rgba top = p.At(500, 102);
  // Row 300 is 200 rows into a gradient 400 rows tall, so blue has fallen to half and green has
  // risen to half: 255 / 2 = 127.5, checked as 128 with a little slack.
  const Rgba middle = p.At(500, 300);
  const Rgba bottom = p.At(500, 497);
  EXPECT_GT(top.b, 245);
  EXPECT_LT(top.g, 10);
  EXPECT_GT(bottom.g, 245);
  EXPECT_LT(bottom.b, 10);
  EXPECT_NEAR(middle.g, 128, 4);
  EXPECT_NEAR(middle.b, 128, 4);
  // Starting at -1 lets the first sample pass whatever its green value is. Between samples 30 rows
  // apart green should gain about 255 * 30 / 400 = 19, so a strict rise leaves plenty of room for
  // rounding.
  int lastGreen = -1;
  for (int y = 110; y < 500; y += 30) {
    const Rgba c = p.At(500, y);
    EXPECT_GT(c.g, lastGreen) << "at y " << y;
    EXPECT_EQ(c.r, 0);
    lastGreen = c.g;
  }
  EXPECT_TRUE(ColorNear(p.At(500, 505), BACKGROUND, 1));

  // The text is dark ink inside its rect and nowhere around it.
  EXPECT_GT(p.CountDark(100, 900, 620, 1000), 1500);
  // The text's rect runs from (100, 900) to (620, 1000). These four strips touch it above, below,
  // left and right, so ink that spills over any side is caught.
  EXPECT_EQ(p.CountDark(0, 860, 720, 900), 0);
  EXPECT_EQ(p.CountDark(0, 1000, 720, 1040), 0);
  EXPECT_EQ(p.CountDark(0, 900, 100, 1000), 0);
  EXPECT_EQ(p.CountDark(620, 900, 720, 1000), 0);
}

// The pixels handed back are the screenshot's, as RGBA and opaque.
TEST_F(OffscreenRenderer, ReadPixelsGivesTheScreenshotsPixels) {
  DrawList list = ListOn();
  list.commands.push_back(RectCommand({100, 100, 200, 150}, Rgb(0x7C, 0x6C, 0xF2)));
  list.commands.push_back(RectCommand({400, 600, 100, 100}, Rgb(0xFF, 0xC9, 0x4D, 0.5f)));
  engine::Pixels read;
  std::string error;
  ASSERT_TRUE(m_renderer->ReadPixels(list, read, &error)) << error;
  const Pixels shot = Shoot(list);
  ASSERT_EQ(read.width, shot.width());
  ASSERT_EQ(read.height, shot.height());
  // One point in the solid shape, one on the background, one in the half-transparent shape, and
  // one just left of the first rectangle, where an offset of a single column between the two
  // results would show.
  for (const auto& [x, y] : {std::pair{200, 175}, std::pair{5, 5}, std::pair{450, 650}, std::pair{99, 100}}) {
    const engine::Color c = read.At(x, y);
    const Rgba want = shot.At(x, y);
    // The channels come back as fractions, so they are scaled to 255 and rounded before the
    // comparison. The added half matters because the tolerance is 0: a product of 123.99999 would
    // otherwise be cut to 123 instead of 124.
    EXPECT_TRUE(ColorNear({static_cast<int>(c.r * 255.0f + 0.5f), static_cast<int>(c.g * 255.0f + 0.5f),
                           static_cast<int>(c.b * 255.0f + 0.5f), static_cast<int>(c.a * 255.0f + 0.5f)},
                          want, 0))
        << x << "," << y;
  }
  const engine::Color purple = read.At(200, 175);
  EXPECT_NEAR(purple.r, 0x7C / 255.0f, 1e-6f);
  EXPECT_NEAR(purple.b, 0xF2 / 255.0f, 1e-6f);
  EXPECT_FLOAT_EQ(purple.a, 1.0f);
}

TEST_F(OffscreenRenderer, TranslucentShapesBlend) {
  DrawList list = ListOn({0, 0, 0, 255});
  list.commands.push_back(RectCommand({100, 100, 200, 200}, Rgb(255, 255, 255, 0.5f)));
  list.commands.push_back(RectCommand({400, 100, 200, 200}, Rgb(255, 0, 0)));
  list.commands.push_back(RectCommand({400, 100, 200, 200}, Rgb(0, 0, 255, 0.25f)));
  const Pixels p = Shoot(list);
  // Half-opaque white over black gives 255 * 0.5 = 127.5 in each channel.
  EXPECT_TRUE(ColorNear(p.At(200, 200), {128, 128, 128, 255}, 2));
  // Blue comes later in the list and so lies over the red: red keeps 255 * 0.75 = 191.25 and blue
  // adds 255 * 0.25 = 63.75. Drawn in the other order, the pixel would be pure red.
  EXPECT_TRUE(ColorNear(p.At(500, 200), {191, 0, 64, 255}, 2));
}

TEST_F(OffscreenRenderer, ClearColourFillsTheScreen) {
  const Pixels p = Shoot(ListOn({0x1B, 0x1F, 0x3B, 255}));
  // The four extreme corners of the 720 by 1280 screen and its centre; 719 and 1279 are the last
  // valid column and row.
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{719, 0}, std::pair{360, 640}, std::pair{0, 1279}, std::pair{719, 1279}}) {
    EXPECT_TRUE(ColorNear(p.At(x, y), {0x1B, 0x1F, 0x3B, 255}, 0)) << x << ", " << y;
  }
}

TEST_F(OffscreenRenderer, RoundedCornersLeaveTheCornerEmpty) {
  DrawList list = ListOn();
  DrawCommand c = RectCommand({100, 100, 200, 200}, Rgb(0x7C, 0x6C, 0xF2));
  // The upper left arc is centred on (150, 150). The point (104, 104) is 46 away on both axes,
  // about 65 in a straight line, so it is outside the radius of 50; (120, 120) is about 42 away
  // and so inside.
  c.cornerRadius = 50.0f;
  list.commands.push_back(c);
  list.commands.push_back(RectCommand({400, 100, 200, 200}, Rgb(0x7C, 0x6C, 0xF2)));
  const Pixels p = Shoot(list);
  const Rgba purple{0x7C, 0x6C, 0xF2, 255};
  EXPECT_TRUE(ColorNear(p.At(104, 104), BACKGROUND, 1));  // rounded corner: empty
  EXPECT_TRUE(ColorNear(p.At(295, 295), BACKGROUND, 1));
  EXPECT_TRUE(ColorNear(p.At(200, 200), purple, 1));
  EXPECT_TRUE(ColorNear(p.At(101, 200), purple, 1));  // the straight side is whole
  EXPECT_TRUE(ColorNear(p.At(200, 101), purple, 1));
  EXPECT_TRUE(ColorNear(p.At(120, 120), purple, 1));  // inside the arc
  EXPECT_TRUE(ColorNear(p.At(404, 104), purple, 1));  // the sharp one keeps its corner
  // The arc's edge is smoothed: some pixel on the diagonal is a blend of both colours.
  bool blended = false;
  // The arc crosses the diagonal near 150 - 50 / 1.414 = 114.6, well within this range.
  for (int d = 100; d < 130; ++d) {
    const Rgba c2 = p.At(d, d);
    // Red alone tells the two colours apart, 124 for the shape and 255 for the background. A value
    // from 135 to 244 can therefore only be a mix of the two, beyond what rounding could explain.
    if (c2.r > purple.r + 10 && c2.r < BACKGROUND.r - 10) blended = true;
  }
  EXPECT_TRUE(blended);
}

TEST_F(OffscreenRenderer, RoundedGradient) {
  DrawList list = ListOn();
  DrawCommand c = RectCommand({100, 100, 400, 400}, Rgb(0xFF, 0xE8, 0xF0));
  c.gradient = true;
  c.colorBottom = Rgb(0x1B, 0x1F, 0x3B);
  c.cornerRadius = 24.0f;
  list.commands.push_back(c);
  const Pixels p = Shoot(list);
  EXPECT_TRUE(ColorNear(p.At(102, 102), BACKGROUND, 1));
  // Row 495 is 5 rows from the end of 400, so red should be about 27 + 228 * 5 / 400 = 30. Row 105
  // mirrors it near the top, at about 252.
  EXPECT_LT(p.At(300, 495).r, 40);
  EXPECT_GT(p.At(300, 105).r, 240);
  // Row 300 is half way down, so each channel is the mean of both ends, for example (255 + 27) / 2
  // = 141 for red.
  EXPECT_TRUE(ColorNear(p.At(300, 300), {(0xFF + 0x1B) / 2, (0xE8 + 0x1F) / 2, (0xF0 + 0x3B) / 2, 255}, 3));
}

// The command sets no corner radius, yet the point at (102, 102) must be background: an image that
// has no picture gets rounded corners of its own. Tests that need sharp corners have to set a
// radius themselves.
TEST_F(OffscreenRenderer, ImageWithoutPictureIsARoundedRectangleInItsColour) {
  DrawList list = ListOn();
  list.commands.push_back(ImageCommand({100, 100, 200, 200}, Rgb(0x9E, 0xD9, 0x8C)));
  const Pixels p = Shoot(list);
  ExpectPixels(p, {
                      {200, 200, {0x9E, 0xD9, 0x8C, 255}, 1},
                      {102, 102, BACKGROUND, 1},
                      {101, 200, {0x9E, 0xD9, 0x8C, 255}, 1},
                  });
}

// One way of filling an image and the points that prove it. Method 0 fills from the left, 1 from
// the bottom, and 2 clockwise from the top around the centre. The points are screen coordinates,
// not offsets into the image.
struct FillCase {
  // Becomes part of the test's name, so it must be unique in the suite and hold just letters,
  // digits and underscores.
  std::string name;
  int method;
  float amount;
  std::vector<std::pair<int, int>> filled;  // in the 200 x 200 image at (100, 100)
  std::vector<std::pair<int, int>> empty;
};

// Joins the renderer fixture with a parameter, so the test body below runs once for each case with
// a fixture of its own.
class ImageFill : public OffscreenRenderer, public ::testing::WithParamInterface<FillCase> {};

TEST_P(ImageFill, ShowsOnlyTheFilledPart) {
  const FillCase& fc = GetParam();
  DrawList list = ListOn();
  DrawCommand c = ImageCommand({100, 100, 200, 200}, Rgb(0x6F, 0xD3, 0xA8));
  c.cornerRadius = 1.0f;  // nearly square, so the corners do not hide the fill's shape
  c.filled = true;
  c.fillMethod = fc.method;
  c.fillAmount = fc.amount;
  list.commands.push_back(c);
  const Pixels p = Shoot(list);
  for (const auto& [x, y] : fc.filled) EXPECT_TRUE(ColorNear(p.At(x, y), {0x6F, 0xD3, 0xA8, 255}, 1)) << x << ", " << y;
  for (const auto& [x, y] : fc.empty) EXPECT_TRUE(ColorNear(p.At(x, y), BACKGROUND, 1)) << x << ", " << y;
}

// The image spans 100 to 300 both ways. Half horizontally ends at x = 200, so 190 is filled and
// 210 is not. A quarter vertically keeps the lowest 50 rows, so y = 255 is filled and 240 is not.
// A radial quarter is the upper right square, a half adds the lower right and three quarters the
// lower left. An amount of 1.5 counts as full.
INSTANTIATE_TEST_SUITE_P(
    Methods, ImageFill,
    ::testing::Values(FillCase{"horizontal_half", 0, 0.5f, {{110, 200}, {190, 120}, {190, 280}}, {{210, 200}, {290, 200}}},
                      FillCase{"horizontal_full", 0, 1.0f, {{110, 200}, {290, 200}}, {}},
                      FillCase{"horizontal_none", 0, 0.0f, {}, {{110, 200}, {200, 200}, {290, 200}}},
                      FillCase{"vertical_quarter", 1, 0.25f, {{200, 260}, {120, 290}, {280, 255}}, {{200, 240}, {200, 150}}},
                      FillCase{"vertical_over_one_is_full", 1, 1.5f, {{200, 110}, {200, 290}}, {}},
                      FillCase{"radial_quarter", 2, 0.25f, {{250, 150}, {290, 110}}, {{150, 150}, {150, 250}, {250, 250}}},
                      FillCase{"radial_half", 2, 0.5f, {{250, 150}, {250, 250}}, {{150, 150}, {150, 250}}},
                      FillCase{"radial_three_quarters", 2, 0.75f, {{250, 150}, {250, 250}, {150, 250}}, {{150, 150}, {110, 110}}},
                      FillCase{"radial_none", 2, 0.0f, {}, {{250, 150}, {150, 250}}}),
    [](const ::testing::TestParamInfo<FillCase>& _info) { return _info.param.name; });

TEST_F(OffscreenRenderer, FillAmountCountsOnlyWhenFilled) {
  DrawList list = ListOn();
  DrawCommand c = ImageCommand({100, 100, 200, 200}, Rgb(0x6F, 0xD3, 0xA8));
  // If this amount were applied, a horizontal fill would stop at x = 120 and the sample at x = 280
  // would show the background.
  c.fillAmount = 0.1f;
  c.filled = false;
  list.commands.push_back(c);
  const Pixels p = Shoot(list);
  EXPECT_TRUE(ColorNear(p.At(280, 200), {0x6F, 0xD3, 0xA8, 255}, 1));
}

TEST_F(OffscreenRenderer, RotationTurnsShapesAroundTheirCentre) {
  DrawList list = ListOn();
  // Before turning, the bar covers x 200 to 500 and y 600 to 660. A quarter turn makes that x 320
  // to 380 and y 480 to 780, so the two coloured samples were outside the bar before and the two
  // background samples were inside it.
  DrawCommand c = RectCommand({200, 600, 300, 60}, Rgb(0xE8, 0x73, 0x5A));
  c.rotation = 90.0f;
  list.commands.push_back(c);
  const Pixels p = Shoot(list);
  // Centred on (350, 630), now 60 wide and 300 tall.
  ExpectPixels(p, {
                      {350, 500, {0xE8, 0x73, 0x5A, 255}, 1},
                      {350, 760, {0xE8, 0x73, 0x5A, 255}, 1},
                      {220, 630, BACKGROUND, 1},
                      {480, 630, BACKGROUND, 1},
                  });
}

TEST_F(OffscreenRenderer, InvisibleAndEmptyCommandsDrawNothing) {
  DrawList list = ListOn();
  // The shapes are black on a pale background, so a renderer that ignored the zero opacity, the
  // zero width or the negative height would leave dark pixels for the count at the end to find.
  list.commands.push_back(RectCommand({100, 100, 200, 200}, Rgb(0, 0, 0, 0.0f)));
  list.commands.push_back(RectCommand({100, 100, 0, 200}, Rgb(0, 0, 0)));
  list.commands.push_back(RectCommand({100, 100, 200, -5}, Rgb(0, 0, 0)));
  list.commands.push_back(TextCommand({100, 400, 400, 100}, "", 26.0f));
  list.commands.push_back(TextCommand({100, 400, 400, 100}, "hidden", 26.0f, 1, false, Rgb(0, 0, 0, 0.0f)));
  const Pixels p = Shoot(list);
  EXPECT_EQ(p.CountDark(0, 0, 720, 1280), 0);
}

TEST_F(OffscreenRenderer, TextAlignsLeftCentreRight) {
  // One rect across the screen; the ink's position follows the alignment.
  const engine::Rect row{40, 200, 640, 100};
  // Each box holds the left, top, right and bottom of the ink, in that order, for one alignment.
  std::vector<int> boxes[3];
  for (int align = 0; align < 3; ++align) {
    DrawList list = ListOn();
    list.commands.push_back(TextCommand(row, "Zzz", 40.0f, align));
    const Pixels p = Shoot(list);
    boxes[align] = p.DarkBounds(0, 0, 720, 1280);
    // A negative left edge means that no ink was found. The test stops here in that case, because
    // the comparisons below would mean nothing.
    ASSERT_GE(boxes[align][0], 0) << "no ink for align " << align;
  }
  // The rect runs from x = 40 to 680. Ink may begin or end a few pixels inside these edges, since
  // a glyph carries some blank space at its sides, but it may not cross them.
  EXPECT_GE(boxes[0][0], 40);
  EXPECT_LT(boxes[0][0], 50);
  EXPECT_LE(boxes[2][2], 680);
  EXPECT_GT(boxes[2][2], 670);
  const int centre = (boxes[1][0] + boxes[1][2]) / 2;
  // The middle of the rect is 40 + 640 / 2 = 360.
  EXPECT_NEAR(centre, 360, 4);
  // Vertically centred in the rect, whatever the alignment.
  for (const auto& b : boxes) {
    EXPECT_GT(b[1], 200);
    EXPECT_LT(b[3], 300);
    // These letters have no descenders, so their ink does not sit exactly in the middle of a
    // line's full height; the slack of 12 pixels allows for that.
    EXPECT_NEAR((b[1] + b[3]) / 2, 250, 12);
  }
}

TEST_F(OffscreenRenderer, LineBreaksAndWrappingMakeSeveralLines) {
  DrawList list = ListOn();
  list.commands.push_back(TextCommand({100, 100, 520, 300}, "TOP\nBOTTOM", 40.0f));
  list.commands.push_back(TextCommand({100, 600, 240, 400}, "sleep well and wake up to a new friend", 32.0f, 0));
  const Pixels p = Shoot(list);

  // Two lines of ink with a clean gap between them.
  const std::vector<int> broken = p.DarkBounds(100, 100, 620, 400);
  ASSERT_GE(broken[1], 0);
  bool gap = false;
  // The search starts and ends at the outermost inked rows, so an empty row found here lies
  // between the two lines and cannot be the margin above or below them.
  for (int y = broken[1]; y < broken[3]; ++y) {
    if (p.CountDark(100, y, 620, y + 1) == 0) gap = true;
  }
  EXPECT_TRUE(gap);
  EXPECT_GT(broken[3] - broken[1], 60);  // taller than one line of 40 px capitals

  // The long sentence keeps within its width and takes more than two lines.
  const std::vector<int> wrapped = p.DarkBounds(0, 560, 720, 1040);
  ASSERT_GE(wrapped[0], 0);
  // The box was searched over the full screen width, not just the rect, so words running past x =
  // 100 + 240 = 340 would be seen here.
  EXPECT_GE(wrapped[0], 100);
  EXPECT_LE(wrapped[2], 340);
  // The ink must span more than 96 pixels. Two lines of 32 pixel text stay below that, so passing
  // takes at least three.
  EXPECT_GT(wrapped[3] - wrapped[1], 3 * 32);
}

TEST_F(OffscreenRenderer, BoldIsHeavierAndColourIsHonoured) {
  DrawList list = ListOn();
  list.commands.push_back(TextCommand({0, 100, 720, 100}, "Level 12", 40.0f, 1, false));
  list.commands.push_back(TextCommand({0, 300, 720, 100}, "Level 12", 40.0f, 1, true));
  list.commands.push_back(TextCommand({0, 500, 720, 100}, "Level 12", 40.0f, 1, true, Rgb(200, 0, 0)));
  const Pixels p = Shoot(list);
  const int regular = p.CountDark(0, 100, 720, 200);
  const int bold = p.CountDark(0, 300, 720, 400);
  EXPECT_GT(regular, 300);
  // Bold must leave at least a fifth more dark pixels than regular. Multiplying first keeps the
  // integer arithmetic close: 304 * 6 / 5 is 364, while 6 / 5 on its own would be 1.
  EXPECT_GT(bold, regular * 6 / 5);
  // The red text's strongest pixels are red.
  int red = 0;
  for (int y = 500; y < 600; ++y) {
    for (int x = 0; x < 720; ++x) {
      const Rgba c = p.At(x, y);
      // The background's green is 232 and the ink's is 0, so a green below 40 means the glyph
      // covers more than about 83 percent of the pixel. Such a pixel must have a red near 200;
      // text drawn in a dark default colour would fail the check.
      if (c.g < 40) {
        ++red;
        EXPECT_GT(c.r, 150) << x << ", " << y;
      }
    }
  }
  EXPECT_GT(red, 200);
}

TEST_F(OffscreenRenderer, TextFadesWithItsOpacity) {
  // A group's fade reaches text as the colour's opacity: half-faded black ink is mid grey.
  DrawList list = ListOn({255, 255, 255, 255});
  list.commands.push_back(TextCommand({0, 100, 720, 100}, "HHHH", 56.0f, 1, true, Rgb(0, 0, 0)));
  list.commands.push_back(TextCommand({0, 300, 720, 100}, "HHHH", 56.0f, 1, true, Rgb(0, 0, 0, 0.5f)));
  const Pixels p = Shoot(list);
  // Finds the lowest green in a band of rows. Ink and background are both grey here, so one
  // channel is enough to measure brightness. The bold stems are wide enough to have fully covered
  // pixels, which show the ink's colour without any edge smoothing.
  const auto darkest = [&](int _y0, int _y1) {
    int low = 255;
    for (int y = _y0; y < _y1; ++y) {
      for (int x = 0; x < 720; ++x) low = std::min(low, p.At(x, y).g);
    }
    return low;
  };
  EXPECT_LE(darkest(100, 200), 2);
  EXPECT_NEAR(darkest(300, 400), 128, 3);
}

TEST_F(OffscreenRenderer, TextSizeFollowsFontSize) {
  DrawList list = ListOn();
  list.commands.push_back(TextCommand({0, 100, 720, 200}, "H", 26.0f));
  list.commands.push_back(TextCommand({0, 400, 720, 200}, "H", 56.0f));
  const Pixels p = Shoot(list);
  const std::vector<int> small = p.DarkBounds(0, 100, 720, 300);
  const std::vector<int> large = p.DarkBounds(0, 400, 720, 600);
  // DejaVu's capital H is about 0.73 em tall.
  EXPECT_NEAR(small[3] - small[1], 19, 2);
  EXPECT_NEAR(large[3] - large[1], 41, 2);
}

TEST_F(OffscreenRenderer, StillScreensReuseTheirText) {
  DrawList list = ListOn();
  list.commands.push_back(TextCommand({0, 100, 720, 100}, "12:30", 56.0f));
  list.commands.push_back(TextCommand({0, 300, 720, 100}, "Start", 32.0f, 1, true));
  m_renderer->Draw(list);
  const RendererStats first = m_renderer->stats();
  // The counters are running totals, so this exact value needs a renderer that has drawn no text
  // before.
  EXPECT_EQ(first.textRendered, 2u);
  m_renderer->Draw(list);
  m_renderer->Draw(list);
  RendererStats later = m_renderer->stats();
  EXPECT_EQ(later.textRendered, 2u);
  // Two more frames with two texts each make four reuses, and no image is made.
  EXPECT_EQ(later.textReused, first.textReused + 4u);
  EXPECT_EQ(later.textCached, 2u);

  // A colour or fade change tints the same image; a new text, size or weight makes a new one.
  list.commands[0].color = Rgb(0xF4, 0xF1, 0xFF, 0.5f);
  m_renderer->Draw(list);
  EXPECT_EQ(m_renderer->stats().textRendered, 2u);
  // One text changes at a time, so the total rises by one per step, from 2 to 3 and then to 4. A
  // larger jump would mean that the unchanged text was made again as well.
  list.commands[0].text = "12:35";
  m_renderer->Draw(list);
  EXPECT_EQ(m_renderer->stats().textRendered, 3u);
  list.commands[1].bold = false;
  m_renderer->Draw(list);
  EXPECT_EQ(m_renderer->stats().textRendered, 4u);
}

TEST_F(OffscreenRenderer, OneTextInSeveralColoursIsTintedOnceForEach) {
  // The same words as a white counter and a red one, a frame after frame: one image, two colours,
  // made once. The software renderer copies tinted images, so each colour is a texture of its own.
  DrawList list = ListOn({0x1B, 0x1F, 0x3B, 255});
  list.commands.push_back(TextCommand({0, 100, 360, 100}, "0", 56.0f, 1, true, Rgb(255, 255, 255)));
  list.commands.push_back(TextCommand({360, 100, 360, 100}, "0", 56.0f, 1, true, Rgb(255, 0, 0)));
  // This is also the first frame drawn, so it makes the one image and both tints; the Draw calls
  // after it must add to neither count.
  const Pixels first = Shoot(list);
  m_renderer->Draw(list);
  m_renderer->Draw(list);
  EXPECT_EQ(m_renderer->stats().textRendered, 1u) << "one image";
  EXPECT_EQ(m_renderer->stats().textTinted, 2u) << "in two colours, made once each";
  m_renderer->Draw(list);
  EXPECT_EQ(m_renderer->stats().textTinted, 2u) << "nothing is tinted again on a still screen";

  // Both colours are right, the strongest pixels of each text being its colour.
  const auto strongest = [&](const Pixels& _p, int _x0, int _x1) {
    // Picks the pixel with the largest channel sum, which suits light ink on a dark ground: the
    // background adds up to 27 + 31 + 59 = 117, pure red to 255 and white to 765. Starting from
    // black, the first pixel with any light in it replaces the start value.
    Rgba best{};
    for (int y = 100; y < 200; ++y) {
      for (int x = _x0; x < _x1; ++x) {
        const Rgba c = _p.At(x, y);
        if (c.r + c.g + c.b > best.r + best.g + best.b) best = c;
      }
    }
    return best;
  };
  EXPECT_TRUE(ColorNear(strongest(first, 0, 360), {255, 255, 255, 255}, 1));
  EXPECT_TRUE(ColorNear(strongest(first, 360, 720), {255, 0, 0, 255}, 1));

  // A fade tints the same image anew; colours cycled past what is kept still come out right.
  for (const float a : {0.8f, 0.6f, 0.4f, 0.2f, 1.0f}) {
    // Only the red text fades, while the white one has to stay right throughout. The last step
    // goes back to full opacity, a colour already drawn before the four fades.
    list.commands[1].color.a = a;
    const Pixels p = Shoot(list);
    const Rgba red = strongest(p, 360, 720);
    // The ink is mixed with the background's red of 27. At an opacity of 0.4 that is 102 + 16.2,
    // rounded to 118.
    EXPECT_NEAR(red.r, std::lround(255.0f * a + 0x1B * (1.0f - a)), 3) << "opacity " << a;
    EXPECT_TRUE(ColorNear(strongest(p, 0, 360), {255, 255, 255, 255}, 1));
  }
  EXPECT_EQ(m_renderer->stats().textRendered, 1u);
}

TEST_F(OffscreenRenderer, TextCacheForgetsTheLeastRecentlyUsed) {
  DrawList list = ListOn();
  const size_t count = SdlRenderer::TEXT_CACHE_CAPACITY + 10;
  for (size_t i = 0; i < count; ++i) {
    list.commands.push_back(TextCommand({0, 100, 720, 40}, "line " + std::to_string(i), 20.0f));
  }
  m_renderer->Draw(list);
  RendererStats s = m_renderer->stats();
  EXPECT_EQ(s.textRendered, count);
  EXPECT_EQ(s.textCached, SdlRenderer::TEXT_CACHE_CAPACITY);

  DrawList again = ListOn();
  again.commands.push_back(TextCommand({0, 100, 720, 40}, "line " + std::to_string(count - 1), 20.0f));
  m_renderer->Draw(again);
  // The count has not moved, so the last text of the big frame was still cached.
  EXPECT_EQ(m_renderer->stats().textRendered, count);  // recent: still there
  again.commands[0].text = "line 0";
  m_renderer->Draw(again);
  EXPECT_EQ(m_renderer->stats().textRendered, count + 1);  // oldest: gone, made again
  EXPECT_EQ(m_renderer->stats().textCached, SdlRenderer::TEXT_CACHE_CAPACITY);
}

TEST_F(OffscreenRenderer, ScreenshotToAnUnwritablePlaceFailsWithTheReason) {
  std::string error;
  const std::string path = "/nonexistent-folder-for-nappet/shot.png";
  EXPECT_FALSE(m_renderer->SaveScreenshot(ListOn(), path, &error));
  // The message has to contain the full path, so that a user can see which file could not be
  // written.
  EXPECT_NE(error.find(path), std::string::npos) << error;
}

TEST_F(OffscreenRenderer, AsARenderBackendItWritesPng) {
  std::string error;
  // Held through the engine's interface alone, so what follows uses just what a caller without
  // knowledge of SDL can reach.
  std::unique_ptr<engine::RenderBackend> backend = CreateOffscreenRenderer(&error);
  ASSERT_NE(backend, nullptr) << error;
  const std::string path = test::TempPng("backend");
  DrawList list = ListOn();
  list.commands.push_back(RectCommand({0, 0, 360, 640}, Rgb(0, 0, 0)));
  ASSERT_TRUE(backend->SaveScreenshot(list, path, &error)) << error;
  const std::optional<Pixels> p = Pixels::LoadPng(path, &error);
  // The picture is already in memory, so the file goes before the next assertion; a failure there
  // would end the test and leave the file behind.
  std::remove(path.c_str());
  ASSERT_TRUE(p) << error;
  // The black rectangle is the upper left quarter of the screen, with (100, 100) inside it and
  // (500, 900) outside.
  EXPECT_TRUE(ColorNear(p->At(100, 100), {0, 0, 0, 255}, 0));
  EXPECT_TRUE(ColorNear(p->At(500, 900), BACKGROUND, 0));
}

TEST(OffscreenFonts, TheDejaVuFacesAreFound) {
  FontFiles files;
  std::string error;
  // This asks the real system, so it needs the DejaVu fonts to be installed.
  ASSERT_TRUE(LocateFontFiles(files, &error)) << error;
  EXPECT_NE(files.regular.find("DejaVuSans.ttf"), std::string::npos) << files.regular;
  EXPECT_NE(files.bold.find("DejaVuSans-Bold.ttf"), std::string::npos) << files.bold;
}

// Where the lookup goes, with fake fontconfig answers over a folder of the test's own.
class FontLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side from sharing a folder and deleting
    // each other's files.
    m_root = std::filesystem::path(::testing::TempDir()) / ("nappet_fonts_" + std::to_string(::getpid()));
    std::filesystem::remove_all(m_root);
    // The gaps in this layout matter: "fc-regular-only" has no bold face, "other" has no regular
    // one, and no folder called "empty", "elsewhere" or "gone" is made.
    for (const char* path :
         {"fc/DejaVuSans.ttf", "fc/DejaVuSans-Bold.ttf", "fc-regular-only/DejaVuSans.ttf", "fc/LiberationSans.ttf",
          "debian/DejaVuSans.ttf", "debian/DejaVuSans-Bold.ttf", "other/DejaVuSans-Bold.ttf"}) {
      std::filesystem::create_directories((m_root / path).parent_path());
      // The stream is a temporary that closes at the end of the statement, so the file is complete
      // before a lookup runs. Its content is no font, so these tests pass only while the lookup
      // does not parse the files it finds.
      std::ofstream(m_root / path) << "face";
    }
  }
  void TearDown() override { std::filesystem::remove_all(m_root); }

  // Joins the path without checking that it exists, so tests can also name files that are not
  // there.
  [[nodiscard]] std::string At(const std::string& _relative) const { return (m_root / _relative).string(); }

  // Fontconfig that answers `_regular` and `_bold` and counts the questions.
  FontSources Sources(std::string _regular, std::string _bold, std::vector<std::string> _folders) {
    FontSources s;
    // The answers are copied into the function because it outlives this call. It also keeps a
    // pointer to the fixture for the counter, so the returned sources must not be used after the
    // test ends.
    s.fontconfig = [this, _regular, _bold](const std::string& _pattern) {
      ++m_questions;
      return _pattern.find("Bold") != std::string::npos ? _bold : _regular;
    };
    for (const std::string& f : _folders) s.folders.push_back(At(f));
    return s;
  }

  std::filesystem::path m_root;
  // Starts at 0 for each test, because gtest builds a new fixture object every time.
  int m_questions = 0;
};

TEST_F(FontLookup, FontconfigComesFirstAndTheBoldFaceIsTakenFromBesideTheRegular) {
  FontFiles files;
  std::string error;
  ASSERT_TRUE(LocateFontFilesIn(Sources(At("fc/DejaVuSans.ttf"), At("elsewhere/DejaVuSans-Bold.ttf"), {"debian"}), files, &error))
      << error;
  EXPECT_EQ(files.regular, At("fc/DejaVuSans.ttf"));
  EXPECT_EQ(files.bold, At("fc/DejaVuSans-Bold.ttf"));
  // A single question shows that the bold face came from the regular one's folder. Had fontconfig
  // been asked again, it would have named the file in "elsewhere".
  EXPECT_EQ(m_questions, 1);
}

TEST_F(FontLookup, FontconfigIsAskedForTheBoldFaceWhenItIsNotBesideTheRegular) {
  FontFiles files;
  std::string error;
  ASSERT_TRUE(
      LocateFontFilesIn(Sources(At("fc-regular-only/DejaVuSans.ttf"), At("fc/DejaVuSans-Bold.ttf"), {"debian"}), files, &error))
      << error;
  EXPECT_EQ(files.regular, At("fc-regular-only/DejaVuSans.ttf"));
  EXPECT_EQ(files.bold, At("fc/DejaVuSans-Bold.ttf"));
  // The second question is the one for the bold face. Fontconfig's answer wins over the "debian"
  // folder, which holds both faces too.
  EXPECT_EQ(m_questions, 2);
}

struct FallbackCase {
  const char* what;
  const char* fontconfigAnswer;  // relative to the test's folder; "" for none
};

class FontFallback : public FontLookup, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(FontFallback, TheFoldersServeWhenFontconfigNamesNoDejaVuFile) {
  // A case without an answer must stay an empty string; joined to the root it would turn into the
  // path of the folder itself.
  const std::string answer = *GetParam().fontconfigAnswer ? At(GetParam().fontconfigAnswer) : std::string();
  FontFiles files;
  std::string error;
  // Folders are tried in order. "empty" does not exist, "debian" has both faces and ends the
  // search, and "other" must not supply the bold one.
  ASSERT_TRUE(LocateFontFilesIn(Sources(answer, answer, {"empty", "debian", "other"}), files, &error)) << error;
  EXPECT_EQ(files.regular, At("debian/DejaVuSans.ttf"));
  EXPECT_EQ(files.bold, At("debian/DejaVuSans-Bold.ttf"));
}

INSTANTIATE_TEST_SUITE_P(Answers, FontFallback,
                         ::testing::Values(FallbackCase{"no answer", ""}, FallbackCase{"a substitute", "fc/LiberationSans.ttf"},
                                           FallbackCase{"a file that is not there", "gone/DejaVuSans.ttf"}),
                         [](const auto& _info) {
                           std::string name = _info.param.what;
                           // Test names may not contain spaces, so "no answer" becomes
                           // "no_answer".
                           for (char& c : name) c = c == ' ' ? '_' : c;
                           return name;
                         });

TEST_F(FontLookup, WithoutEitherFaceTheErrorNamesItAndThePackage) {
  FontFiles files;
  std::string error;
  FontSources none = Sources("", "", {"empty"});
  EXPECT_FALSE(LocateFontFilesIn(none, files, &error));
  EXPECT_NE(error.find("'DejaVu Sans'"), std::string::npos) << error;
  // The message must list the folder that was searched, even though it does not exist.
  EXPECT_NE(error.find(At("empty")), std::string::npos) << error;
  EXPECT_NE(error.find("fonts-dejavu-core"), std::string::npos) << error;

  // An empty function has to be skipped, not called, since calling an empty std::function throws.
  none.fontconfig = nullptr;  // no fontconfig at all
  EXPECT_FALSE(LocateFontFilesIn(none, files, &error));
  EXPECT_NE(error.find("fonts-dejavu-core"), std::string::npos) << error;

  // The regular face alone is not enough.
  EXPECT_FALSE(LocateFontFilesIn(Sources(At("fc-regular-only/DejaVuSans.ttf"), "", {"empty"}), files, &error));
  // The regular face was found this time, so the message must name the bold one.
  EXPECT_NE(error.find("'DejaVu Sans Bold'"), std::string::npos) << error;
  EXPECT_NE(error.find("fonts-dejavu-core"), std::string::npos) << error;
}

TEST(OffscreenFonts, AMissingFontIsNamed) {
  FontFiles files;
  std::string error;
  ASSERT_TRUE(LocateFontFiles(files, &error)) << error;
  // The files start out as a working pair and one path is then replaced, so the bold face is the
  // one thing that can make the creation fail.
  files.bold = "/nonexistent/DejaVuSans-Bold.ttf";
  EXPECT_EQ(CreateOffscreenSdlRenderer(&error, &files), nullptr);
  EXPECT_NE(error.find("/nonexistent/DejaVuSans-Bold.ttf"), std::string::npos) << error;
  EXPECT_NE(error.find("DejaVu Sans Bold"), std::string::npos) << error;
  EXPECT_NE(error.find("fonts-dejavu-core"), std::string::npos) << error;
}

TEST(OffscreenFonts, AFileThatIsNoFontIsRefused) {
  FontFiles files;
  std::string error;
  ASSERT_TRUE(LocateFontFiles(files, &error)) << error;
  const std::string fake = ::testing::TempDir() + "/nappet_not_a_font_" + std::to_string(::getpid()) + ".ttf";
  std::ofstream(fake) << "this is not a font";
  files.regular = fake;
  EXPECT_EQ(CreateOffscreenSdlRenderer(&error, &files), nullptr);
  // Removed before the message is checked; the error holds the path as text and does not need the
  // file.
  std::remove(fake.c_str());
  EXPECT_NE(error.find(fake), std::string::npos) << error;
  EXPECT_NE(error.find("cannot be opened"), std::string::npos) << error;
}

}  // namespace
}  // namespace platform::sdl
