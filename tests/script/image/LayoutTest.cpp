// Placement words, stacking, Reset and the saved form of the display block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "ImageTestUtil.h"
#include "script/image/DisplayParams.h"
#include "script/image/Placement.h"

using namespace imgtest;

// Runs script tags against a table of image objects, then reads the objects' fields and the draw
// order, so tag parsing, command lookup and execution are exercised together. Create comes before
// Object because it makes the slots that Object points into. Tags within a test build on one
// another, so reordering them changes the expected numbers. The last test uses no tags and pins
// the byte layout in which DisplayParams is saved.
TEST(PlacementTest, WordsCentreThePicture) {
  EXPECT_EQ(PlacementCentre(sjis(u8"左")), 256);
  EXPECT_EQ(PlacementCentre(sjis(u8"中")), 512);
  EXPECT_EQ(PlacementCentre(sjis(u8"右")), 768);
  EXPECT_EQ(PlacementCentre(sjis(u8"中央")), -1);
  EXPECT_EQ(PlacementCentre("100"), -1);

  TestHost host;
  CImageObjects images(&host);
  images.Create(5);
  ImageObject& object = *images.Object(1);
  // The odd width pins the rounding: 201 / 2 is 100, so 左 gives x = 256 - 100 = 156. The height
  // gives y = 768 - 300 = 468, which puts the picture's lower edge at 768.
  MakeSurface(object.surface->Picture(), 201, 300, {255, 0, 0, 255});

  struct Case {
    std::u8string_view tag;
    int x, y, stack;
  };
  // The rows share one object, so each starts from the result of the row before; the first stack
  // of 1 is what Create gave object 1. A "-" keeps the current value. A missing y becomes 0, as in
  // row seven, while a missing stack is kept, as in row four.
  const Case cases[] = {
      {u8"<ImagePos 1, 左>", 256 - 100, 468, 1},
      {u8"<ImagePos 1, 中, 3>", 512 - 100, 468, 3},
      {u8"<ImagePos 1, 右, ->", 768 - 100, 468, 3},
      {u8"<ImagePos 1, 10, 20>", 10, 20, 3},
      {u8"<ImagePos 1, -, 100>", 10, 100, 3},
      {u8"<ImagePos 1, 30, -, 0>", 30, 100, 0},
      {u8"<ImagePos 1, 40>", 40, 0, 0},
      {u8"<ImagePos 1, , 77, 2>", 40, 0, 0},  // an empty position changes nothing
      {u8"<ImagePos 1, -8, -9>", -8, -9, 0},
  };
  for (const Case& c : cases) {
    RunTag(images, c.tag);
    EXPECT_EQ(object.x, c.x) << std::string(c.tag.begin(), c.tag.end());
    EXPECT_EQ(object.y, c.y) << std::string(c.tag.begin(), c.tag.end());
    EXPECT_EQ(object.stack, c.stack) << std::string(c.tag.begin(), c.tag.end());
  }
}

TEST(PlacementTest, ImageLoadPlacesAfterTheReset) {
  DataFolder data;
  data.WriteFile("chr.bmp", SolidBmp(200, 300, {0, 255, 0, 255}));
  TestHost host;
  CImageObjects images(&host);
  images.Create(10);
  RunTag(images, u8"<ImageLoad 1, chr.bmp, 中>");
  ImageObject& object = *images.Object(1);
  EXPECT_EQ(object.visible, 1);
  EXPECT_EQ(object.x, 412);
  EXPECT_EQ(object.y, 468);
  // The "-" gives 0 here, not the 412 of the previous tag, because the load has reset x before the
  // position is applied.
  RunTag(images, u8"<ImageLoad 1, chr.bmp, -, 100>");
  EXPECT_EQ(object.x, 0);
  EXPECT_EQ(object.y, 100);
  // After a placement word the next argument is the stacking position, not y, since the word
  // settles both coordinates.
  RunTag(images, u8"<ImageLoad 1, chr.bmp, 中, 5>");
  EXPECT_EQ(object.stack, 5);
  // A picture that is not there leaves the object empty, unlogged, and still shown.
  data.logLines.clear();
  RunTag(images, u8"<ImageLoad 2, missing.bmp, 10, 10>");
  EXPECT_FALSE(images.Object(2)->surface->Picture().HasPixelMemory());
  EXPECT_EQ(images.Object(2)->visible, 1);
  EXPECT_TRUE(data.logLines.empty());
  // Objects outside the table are ignored.
  EXPECT_EQ(RunTag(images, u8"<ImageLoad 10, chr.bmp, 中>"), 0);
}

TEST(StackingTest, PrySwapsWithTheObjectAtThatPosition) {
  TestHost host;
  CImageObjects images(&host);
  images.Create(10);
  RunTag(images, u8"<ImagePry 3, 0>");
  EXPECT_EQ(images.Object(3)->stack, 0);
  EXPECT_EQ(images.Object(0)->stack, 3);
  EXPECT_EQ(images.DrawOrder()[0], 3);
  EXPECT_EQ(images.DrawOrder()[3], 0);
  // Object 9 holds position 9, so it moves to position 0, which object 3 gives up; object 0 stays
  // at 3.
  RunTag(images, u8"<ImagePry 3, 9>");
  EXPECT_EQ(images.DrawOrder(), (std::vector<int>{9, 1, 2, 0, 4, 5, 6, 7, 8, 3}));

  // "-", empty and positions outside the table change nothing.
  for (auto tag :
       {u8"<ImagePry 3, ->", u8"<ImagePry 3>", u8"<ImagePry 3, 10>", u8"<ImagePry 3, -1>", u8"<ImagePry 12, 0>"})
    RunTag(images, tag);
  EXPECT_EQ(images.DrawOrder(), (std::vector<int>{9, 1, 2, 0, 4, 5, 6, 7, 8, 3}));

  RunTag(images, u8"<ImageInit ALL>");
  EXPECT_EQ(images.DrawOrder(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(StackingTest, DamagedPositionsAreRepairedIntoAPermutation) {
  CImageObjects images;
  images.Create(4);
  // Position 2 is claimed twice, and 99 and -5 lie outside 0 to 3. Object 0 keeps 2, and the
  // others share 0, 1 and 3 in an order the test leaves open.
  images.Object(0)->stack = 2;
  images.Object(1)->stack = 2;
  images.Object(2)->stack = 99;
  images.Object(3)->stack = -5;
  images.RebuildDrawOrder();
  std::vector<int> order = images.DrawOrder();
  std::sort(order.begin(), order.end());
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
  for (int p = 0; p < 4; ++p) EXPECT_EQ(images.Object(images.DrawOrder()[size_t(p)])->stack, p);
  EXPECT_EQ(images.DrawOrder()[2], 0) << "the first holder keeps its position";
}

TEST(ResetTest, ResetKeepsStackingSwitchesAndTweens) {
  TestHost host;
  CImageObjects images(&host);
  images.Create(10);
  ImageObject& object = *images.Object(4);
  MakeSurface(object.surface->Picture(), 8, 8, {1, 2, 3, 255});
  RunTag(images, u8"<ImagePos 4, 10, 20, 7>");
  RunTag(images, u8"<ImageMono 4, ON>");
  RunTag(images, u8"<ImageRGBA 4, 10, 20, 30, 40>");
  RunTag(images, u8"<ImageRate 4, 50>");
  RunTag(images, u8"<ImageScroll 4, ON, 1.5, -0.25>");
  EXPECT_DOUBLE_EQ(object.surface->Scroll().speedX, 1.5);
  EXPECT_DOUBLE_EQ(object.surface->Scroll().speedY, -0.25);
  RunTag(images, u8"<ImageMove 4, 30, 100, 100>");
  object.visible = 1;
  EXPECT_EQ(object.effectsOn, 1);

  RunTag(images, u8"<ImageInit 4>");
  EXPECT_EQ(object.visible, 0);
  EXPECT_EQ(object.x, 0);
  EXPECT_EQ(object.y, 0);
  EXPECT_EQ(object.stack, 7);
  EXPECT_EQ(object.display.mono, 1);
  EXPECT_EQ(object.display.red, 0);
  EXPECT_EQ(object.display.level, 0);
  EXPECT_EQ(object.surface->m_scale, 100);
  EXPECT_EQ(object.surface->Scroll().on, 0);
  // The effects go off although mono is still 1: the kept switch alone does not hold them on
  // through a reset.
  EXPECT_EQ(object.effectsOn, 0);
  EXPECT_FALSE(object.surface->Picture().HasPixelMemory());
  EXPECT_TRUE(object.move.active);

  MakeSurface(images.Object(0)->surface->Picture(), 8, 8, {1, 2, 3, 255});
  MakeSurface(images.Object(1)->surface->Picture(), 8, 8, {1, 2, 3, 255});
  RunTag(images, u8"<ChrInit>");
  EXPECT_TRUE(images.Object(0)->surface->Picture().HasPixelMemory());
  EXPECT_FALSE(images.Object(1)->surface->Picture().HasPixelMemory());
  RunTag(images, u8"<BgInit>");
  EXPECT_FALSE(images.Object(0)->surface->Picture().HasPixelMemory());

  RunTag(images, u8"<ImageCreate 3>");
  EXPECT_EQ(images.Count(), 3);
  EXPECT_EQ(images.DrawOrder(), (std::vector<int>{0, 1, 2}));
  // A negative count acts as 0. The tag after it finds no object 0 and still returns 0.
  RunTag(images, u8"<ImageCreate -4>");
  EXPECT_EQ(images.Count(), 0);
  EXPECT_EQ(RunTag(images, u8"<ImageVisible 0, ON>"), 0);
}

TEST(DisplayParamsTest, SavedFormIsLittleEndianInFieldOrder) {
  DisplayParams d;
  d.level = 1;
  d.red = 2;
  d.green = 3;
  d.blue = 4;
  d.reverse = 0x01020304;
  d.mono = -1;
  d.negaposi = 1;
  std::strcpy(d.partsFile, "part.bmp");
  d.partsX = 300;
  d.partsY = -2;
  uint8_t bytes[kDisplayParamsSize];
  // The 0xCC fill exposes unwritten bytes: the zero expected at the end of the name field must
  // come from the writer.
  std::memset(bytes, 0xCC, sizeof bytes);
  WriteDisplayParams(d, bytes);
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[1], 2);
  EXPECT_EQ(bytes[2], 3);
  EXPECT_EQ(bytes[3], 4);
  EXPECT_EQ(bytes[4], 0x04);
  EXPECT_EQ(bytes[7], 0x01);
  EXPECT_EQ(bytes[8], 0xFF);
  EXPECT_EQ(bytes[12], 1);
  EXPECT_EQ(std::memcmp(bytes + 16, "part.bmp\0", 9), 0);
  EXPECT_EQ(bytes[16 + 259], 0);
  // 300 is 0x012C, so its low byte 0x2C comes first and 0x01 second. The value -2 is stored as FE
  // FF FF FF.
  EXPECT_EQ(bytes[276], 300 & 0xFF);
  EXPECT_EQ(bytes[277], 300 >> 8);
  EXPECT_EQ(bytes[280], 0xFE);
  EXPECT_EQ(bytes[283], 0xFF);

  DisplayParams back = ReadDisplayParams(bytes);
  EXPECT_EQ(std::memcmp(&back, &d, sizeof d), 0);

  // A name filling its whole field is cut so that it stays terminated.
  std::memset(bytes + 16, 'a', 260);
  back = ReadDisplayParams(bytes);
  EXPECT_EQ(std::strlen(back.partsFile), 259u);
}
