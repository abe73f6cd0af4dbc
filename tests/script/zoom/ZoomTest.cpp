// The zoom windows: the commands on the table, the moves and the fade frame by frame, the drawing over the
// composed screen with small pixel checks, and the 328-byte record of a save.
#include <gtest/gtest.h>

#include <array>

#include "script/transition/ScreenTestUtil.h"
#include "script/message/WindowFamily.h"
#include "script/zoom/ZoomFamily.h"

using namespace screentest;
using scripttest::S;
using scripttest::World;

namespace {

constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF;

CZoomWindows& Zooms(World& w) {
  return w.game.Get<CZoomFamily>().Windows();
}

int Tag(World& w, const std::string& tag) {
  return w.game.Dispatch(S(tag));
}

template <class State>
std::vector<uint8_t> Bytes(const State& state) {
  StateWriter out;
  Fields(out, state);
  return out.Bytes();
}

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// The zoom windows are drawn (and their moves stepped) by the message layer's task over the frame.
void DrawOverlays(ScreenWorld& w) {
  w.game.Get<CWindowFamily>().SetTarget(&w.frame);
}

}  // namespace

TEST(ZoomTest, CommandsOnTheTable) {
  World w({{"main.txt", "\r\n"}});
  w.Start();
  CZoomWindows& zooms = Zooms(w);
  ASSERT_EQ(zooms.Count(), 5) << "a game starts with five";
  const ZoomWindowRecord& r = zooms.Window(0)->record;
  EXPECT_EQ(r.inUse, 1);
  EXPECT_EQ(r.visible, 0);
  EXPECT_EQ((std::array{r.dst.x, r.dst.y, r.dst.w, r.dst.h}), (std::array{580, 430, 200, 150}));
  EXPECT_EQ((std::array{r.src.x, r.src.y, r.src.w, r.src.h}), (std::array{0, 0, 1024, 768}));

  EXPECT_EQ(Tag(w, "<ZoomDst 1, 10, 20, 30, 40>"), 0);
  EXPECT_EQ(Tag(w, "<ZoomSrc 1, n, 2, 3, 4>"), 0);
  EXPECT_EQ(Tag(w, "<ZoomVisible 1, on>"), 0);
  Tag(w, "<ZoomVisible 5, ON>");
  Tag(w, "<ZoomDst -1, 1, 1, 1, 1>");
  const ZoomWindowRecord& one = zooms.Window(1)->record;
  EXPECT_EQ((std::array{one.dst.x, one.dst.y, one.dst.w, one.dst.h}), (std::array{10, 20, 30, 40}));
  EXPECT_EQ((std::array{one.src.x, one.src.y, one.src.w, one.src.h}), (std::array{42, 2, 3, 4}));
  EXPECT_EQ(one.visible, 1);

  zooms.Window(1)->record.display.red = 9;
  zooms.Window(1)->record.word = 7;
  Tag(w, "<ZoomInit 1>");
  EXPECT_EQ(one.visible, 0);
  EXPECT_EQ(one.inUse, 1);
  EXPECT_EQ(one.dst.w, 0);
  EXPECT_EQ(one.src.x, 0);
  EXPECT_EQ(one.display.red, 0);
  EXPECT_EQ(one.word, 0);
  EXPECT_EQ(zooms.Window(0)->record.dst.w, 200) << "the others stay";
  Tag(w, "<ZoomInit ALL>");
  for (int n = 0; n < 5; ++n) EXPECT_EQ(zooms.Window(n)->record.dst.w, 0);

  EXPECT_EQ(Tag(w, "<ZoomCreate 3>"), 0);
  EXPECT_EQ(zooms.Count(), 3);
  EXPECT_EQ(zooms.Window(2)->record.dst.x, 580);
  EXPECT_TRUE(w.logs.errors.empty()) << w.logs.errors[0];
  Tag(w, "<ZoomCreate 1000>");
  EXPECT_EQ(zooms.Count(), 32);
  EXPECT_TRUE(w.logs.Logged("at most 32 zoom windows; 32 made [1000]"));
  Tag(w, "<ZoomCreate -4>");
  EXPECT_EQ(zooms.Count(), 0);
  Tag(w, "<ZoomVisible 0, ON>");

  w.game.EndGame();
  EXPECT_EQ(zooms.Count(), 0);
}

// <ZoomMove 0, 30, DstSize, 400, 300, ON> grows window 0 over 31 frames while the script waits 1000 ms;
// each pair moves its own two values with its easings, and skipping sets them at once.
TEST(ZoomTest, MovesRunFrameByFrameAfterDrawing) {
  ScreenWorld w(S("\r\n"));
  DrawOverlays(w);
  w.Start();
  CZoomWindows& zooms = Zooms(w);
  const ZoomWindowRecord& r = zooms.Window(0)->record;
  EXPECT_EQ(Tag(w, "<ZoomMove 0, 30, DstSize, 400, 300, ON>"), 1);
  EXPECT_EQ(w.game.State().timedWait.duration, 1000u);
  w.Frame();
  EXPECT_EQ(r.dst.w, 200) << "the first frame is drawn at the start size";
  w.Frame(29);
  EXPECT_EQ(r.dst.w, 200 + 200 * 29 / 30);
  EXPECT_EQ(zooms.Window(0)->dstSize.active, 1);
  w.Frame();
  EXPECT_EQ(r.dst.w, 400);
  EXPECT_EQ(r.dst.h, 300);
  EXPECT_EQ(zooms.Window(0)->dstSize.active, 0);

  struct Case {
    const char* pair;
    int32_t ZoomRect::*first;
    int32_t ZoomRect::*second;
    bool dst;
    ZoomPair tween;
  };
  const Case cases[] = {{"SrcPos", &ZoomRect::x, &ZoomRect::y, false, ZoomPair::kSrcPos},
                        {"dstpos", &ZoomRect::x, &ZoomRect::y, true, ZoomPair::kDstPos},
                        {"SrcSize", &ZoomRect::w, &ZoomRect::h, false, ZoomPair::kSrcSize},
                        {"DSTSIZE", &ZoomRect::w, &ZoomRect::h, true, ZoomPair::kDstSize}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pair);
    Tag(w, "<ZoomInit 1>");
    ZoomWindow& window = *zooms.Window(1);
    ZoomRect& rect = c.dst ? window.record.dst : window.record.src;
    rect = {100, 100, 100, 100};
    EXPECT_EQ(Tag(w, std::string("<ZoomMove 1, 10, ") + c.pair + ", 200, -, OFF, +, ->"), 0);
    w.Frame(5);
    EXPECT_EQ(rect.*c.first, EaseValue(100, 200, 4, 10, kEaseAccelerate));
    EXPECT_EQ(rect.*c.second, 100) << "\"-\" keeps the value";
    EXPECT_EQ(window.TweenOf(c.tween).active, 1);
    ZoomRect& other = c.dst ? window.record.src : window.record.dst;
    EXPECT_EQ(other.x, 0);
    EXPECT_EQ(other.w, 0);
    w.game.EditState().skipOn = 1;
    EXPECT_EQ(Tag(w, std::string("<ZoomMove 1, 10, ") + c.pair + ", 7, 8, ON>"), 0);
    EXPECT_EQ(rect.*c.first, 7);
    EXPECT_EQ(rect.*c.second, 8);
    EXPECT_EQ(window.TweenOf(c.tween).active, 0);
    w.game.EditState().skipOn = 0;
  }
  EXPECT_EQ(Tag(w, "<ZoomMove 1, 10, Size, 7, 8, ON>"), 0) << "an unknown pair does nothing";
}

// The zoom windows over a screen whose left half is red and right half blue: the source rectangle
// stretched onto the destination, negaposi and the colour bytes, and the fade.
TEST(ZoomTest, DrawsTheSourceOfTheCompositionAtTheDestination) {
  ScreenWorld w(
      S("<ImageLoad 0, split.bmp, 0, 0>\r\n"
        "<Update Cross, 0>\r\n"
        "<ZoomSrc 0, 512, 0, 512, 384>\r\n"
        "<ZoomDst 0, 0, 0, 256, 192>\r\n"
        "<ZoomVisible 0, ON>\r\n"
        "<ZoomSrc 1, 510, 0, 4, 4>\r\n"
        "<ZoomDst 1, 600, 600, 40, 40>\r\n"
        "<ZoomVisible 1, ON>\r\n"
        "<ZoomSrc 2, 0, 0, 8, 8>\r\n"
        "<ZoomDst 2, 300, 10, 50, 50>\r\n"
        "<ZoomVisible 2, ON>\r\n"
        "<ZoomSrc 3, 0, 0, 8, 8>\r\n"
        "<ZoomDst 3, 400, 10, 50, 50>\r\n"
        "<ZoomVisible 3, ON>\r\n"
        "<TW 100000>\r\n"));
  DrawOverlays(w);
  w.Picture("split.bmp", kW, kH, [](int x, int) {
    return x < 512 ? imgtest::Rgba{255, 0, 0, 255} : imgtest::Rgba{0, 0, 255, 255};
  });
  w.Start();
  w.Frame(2);
  CZoomWindows& zooms = Zooms(w);
  zooms.Window(2)->record.display.negaposi = 1;
  DisplayParams& tint = zooms.Window(3)->record.display;
  tint.level = 255;
  tint.green = 255;
  w.Frame();
  EXPECT_EQ(w.At(10, 10), kBlue) << "the right half shown over the left";
  EXPECT_EQ(w.At(255, 191), kBlue);
  EXPECT_EQ(w.At(256, 100), kRed) << "beside the window, the screen";
  EXPECT_EQ(w.At(605, 605), kRed) << "two red columns stretched to 20";
  EXPECT_EQ(w.At(619, 639), kRed);
  EXPECT_EQ(w.At(620, 600), kBlue);
  EXPECT_EQ(w.At(605, 645), kBlue) << "below the window: the screen's right half";
  EXPECT_EQ(w.At(320, 30), 0x00FFFFu) << "negaposi";
  EXPECT_EQ(w.At(420, 30), 0x00FF00u) << "the colour bytes";

  // A fade in: nothing at alpha 0, then the window mixed over the screen, then the plain copy.
  EXPECT_EQ(Tag(w, "<ZoomFade 0, 10, ON>"), 0);
  EXPECT_EQ(zooms.Window(0)->record.visible, 1);
  w.Frame();
  EXPECT_EQ(w.At(10, 10), kRed);
  w.Frame(4);  // drawn at the alpha of three steps: 76
  uint32_t mix = w.At(10, 10);
  EXPECT_NEAR(int(mix >> 16), 255 - 76, 2);
  EXPECT_NEAR(int(mix & 0xFF), 76, 2);
  w.Frame(8);
  EXPECT_EQ(zooms.Window(0)->fade.active, 0);
  EXPECT_EQ(w.At(10, 10), kBlue);
  // A fade out hides the window for the logic at once but shows it fading; skipping only switches.
  EXPECT_EQ(Tag(w, "<ZoomFade 0, 10, OFF, ON>"), 1);
  EXPECT_EQ(zooms.Window(0)->record.visible, 0);
  w.Frame(2);
  EXPECT_NE(w.At(10, 10), kRed);
  w.Frame(10);
  EXPECT_EQ(w.At(10, 10), kRed);
  w.game.EditState().skipOn = 1;
  EXPECT_EQ(Tag(w, "<ZoomFade 0, 10, ON, ON>"), 0);
  EXPECT_EQ(zooms.Window(0)->fade.active, 0);
  EXPECT_EQ(zooms.Window(0)->record.visible, 1);
}

// The save record: 328 bytes in the order of the save file, and the family's part (count, then records)
// back in a fresh game, as outside data.
TEST(ZoomTest, SaveRecordLayoutAndRoundTrip) {
  ZoomWindowRecord r;
  r.display.level = 1;
  r.display.red = 2;
  r.display.green = 3;
  r.display.blue = 4;
  r.display.negaposi = 5;
  r.display.partsFile[0] = 'p';
  r.display.partsX = 6;
  r.display.partsY = -7;
  r.word = 8;
  r.visible = 1;
  r.inUse = 1;
  r.dst = {10, 11, 12, 13};
  r.src = {20, 21, 22, -23};
  std::vector<uint8_t> b = Bytes(r);
  ASSERT_EQ(b.size(), kZoomWindowRecordSize);
  EXPECT_EQ((std::array{b[0], b[1], b[2], b[3]}), (std::array<uint8_t, 4>{1, 2, 3, 4}));
  EXPECT_EQ(Le32(b, 12), 5u);
  EXPECT_EQ(b[16], 'p');
  EXPECT_EQ(Le32(b, 276), 6u);
  EXPECT_EQ(Le32(b, 280), uint32_t(-7));
  const uint32_t tail[] = {8, 1, 1, 10, 11, 12, 13, 20, 21, 22, uint32_t(-23)};
  for (size_t i = 0; i < std::size(tail); ++i) EXPECT_EQ(Le32(b, 284 + 4 * i), tail[i]) << i;

  World saved({{"main.txt", "\r\n"}});
  saved.Start();
  Tag(saved, "<ZoomCreate 2>");
  Zooms(saved).Window(1)->record = r;
  StateWriter out;
  saved.game.Get<CZoomFamily>().SaveState(out);
  ASSERT_EQ(out.Bytes().size(), 4 + 2 * kZoomWindowRecordSize);

  World loaded({{"main.txt", "\r\n"}});
  loaded.Start();
  StateReader in(out.Bytes());
  ASSERT_TRUE(loaded.game.Get<CZoomFamily>().RestoreState(in));
  EXPECT_EQ(in.Remaining(), 0u);
  ASSERT_EQ(Zooms(loaded).Count(), 2);
  EXPECT_EQ(Bytes(Zooms(loaded).Window(1)->record), b);
  EXPECT_EQ(Zooms(loaded).Window(0)->record.dst.x, 580);

  // Forty records: all are read, so what follows stays in place; 32 are kept. Flags become switches.
  std::vector<uint8_t> many = {40, 0, 0, 0};
  ZoomWindowRecord odd = r;
  odd.visible = 7;
  for (int i = 0; i < 40; ++i) {
    std::vector<uint8_t> one = Bytes(odd);
    many.insert(many.end(), one.begin(), one.end());
  }
  many.push_back(0xAB);
  StateReader manyIn(many);
  ASSERT_TRUE(loaded.game.Get<CZoomFamily>().RestoreState(manyIn));
  EXPECT_EQ(manyIn.Remaining(), 1u);
  EXPECT_EQ(Zooms(loaded).Count(), 32);
  EXPECT_EQ(Zooms(loaded).Window(31)->record.visible, 1);
  // A count beyond the bytes stops at their end and says so.
  std::vector<uint8_t> huge = {0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3};
  StateReader hugeIn(huge);
  EXPECT_FALSE(loaded.game.Get<CZoomFamily>().RestoreState(hugeIn));
  EXPECT_EQ(Zooms(loaded).Count(), 0);
}
