// The runner: kind names, the tasks it reuses, the inputs it lends and frees, and the starts it refuses.
#include <gtest/gtest.h>

#include <fstream>

#include "TestSupport.h"
#include "graphics/image/ImageFixtures.h"
#include "graphics/transition/TransitionTestUtil.h"
#include "resource/FileSystem.h"

namespace transitiontest {
namespace {

// Checks the runner from name lookup to the end of a transition. A request goes through Start,
// which either links one task and prepares its mask plane or refuses, and frames on the virtual
// clock then carry the task to its end, where the plane is freed and the caller's callback runs.
// The file fixture adds a temporary folder with a small mask picture, so that masks can also be
// read by name.
TEST(TransitionNamesTest, KindsAndDirectionsAnyCase) {
  struct Case {
    const char* name;
    std::optional<TransitionKind> kind;
  };
  // The class is CUpdateNoise but the accepted name is NoiseC, so plain "Noise" must find no kind,
  // just like an unknown or empty name.
  const Case cases[] = {
      {"Cross", TransitionKind::kCross},
      {"cross", TransitionKind::kCross},
      {"MASKCROSS", TransitionKind::kMaskCross},
      {"MaskCrossR", TransitionKind::kMaskCrossReverse},
      {"waip", TransitionKind::kWaip},
      {"Circle", TransitionKind::kCircle},
      {"Blind", TransitionKind::kBlind},
      {"Water", TransitionKind::kWater},
      {"NoiseC", TransitionKind::kNoise},
      {"imagecross", TransitionKind::kImageCross},
      {"ImageBlind", TransitionKind::kImageBlind},
      {"Pattern", TransitionKind::kPattern},
      {"Noise", std::nullopt},
      {"Fade", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(TransitionKindFromName(c.name), c.kind) << c.name;
  EXPECT_EQ(TransitionDirectionFromName("left"), 0);
  EXPECT_EQ(TransitionDirectionFromName("TOP"), 1);
  EXPECT_EQ(TransitionDirectionFromName("Right"), 2);
  EXPECT_EQ(TransitionDirectionFromName("bottom"), 3);
  // An unknown direction gives -1, the same value that selects the plain CUpdateImageCross in the
  // task table below; 2 selects CUpdateImageCross_Direction.
  EXPECT_EQ(TransitionDirectionFromName("up"), -1);
}

TEST_F(TransitionTest, EachKindHasOneNamedTaskThatIsReused) {
  struct Case {
    TransitionKind kind;
    int direction;
    const char* name;
  };
  const Case cases[] = {
      {TransitionKind::kCross, -1, "CUpdateCross"},
      {TransitionKind::kMaskCross, -1, "CUpdateMaskCross"},
      {TransitionKind::kMaskCrossReverse, -1, "CUpdateMaskCross"},
      {TransitionKind::kWaip, -1, "CUpdateCircle"},
      {TransitionKind::kCircle, -1, "CUpdateCircle"},
      {TransitionKind::kBlind, -1, "CUpdateBlind"},
      {TransitionKind::kWater, -1, "CUpdateWater"},
      {TransitionKind::kNoise, -1, "CUpdateNoise"},
      {TransitionKind::kImageCross, -1, "CUpdateImageCross"},
      {TransitionKind::kImageCross, 2, "CUpdateImageCross_Direction"},
      {TransitionKind::kImageBlind, -1, "CUpdateImageBlind"},
      {TransitionKind::kPattern, -1, "CUpdatePattern"},
  };
  CAlphaPlane mask;
  ASSERT_EQ(mask.Create(16, 8), 0);
  MakeScreen(8888, 16, 8);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CUpdateTransition& task = runner->Task(c.kind, c.direction);
    EXPECT_EQ(task.m_name, c.name);
    EXPECT_EQ(task.m_description, c.name);
    TransitionRequest r = Request(c.kind, 100);
    // Every kind gets the mask and the tile size, because kImageCross without a mask and kPattern
    // with a zero tile size would be refused.
    r.mask = &mask;
    r.direction = c.direction;
    r.tileWidth = r.tileHeight = 4;
    resumed = 0;
    for (int round = 0; round < 2; ++round) {
      Begin(r);
      // Exactly one entry in both rounds shows that the second start links the same task once and
      // leaves nothing over from the first.
      EXPECT_EQ(tasks.Describe(), std::vector<std::string>{c.name});
      // kWater lasts 3000 ms whatever duration is requested, so the frame must lie well past the
      // 100 ms asked for here.
      FrameAt(5000);
      FrameAt(10000);  // NoiseC takes a frame for each of its halves
      EXPECT_FALSE(Running());
      EXPECT_TRUE(SamePixels(*dst, *neu));
      tasks.RunPass(0);  // unlinked by the sweep after the pass in which it ended
      EXPECT_TRUE(tasks.Describe().empty());
    }
    EXPECT_EQ(resumed, 2);
  }
}

TEST_F(TransitionTest, ASmallMaskIsReadAsAScreenPlaneAndFreedAtTheEnd) {
  CAlphaPlane small;
  ASSERT_EQ(small.Create(8, 4), 0);
  small.Fill(200);
  MakeScreen(8888, 32, 16);
  TransitionRequest r = Request(TransitionKind::kImageCross, 100);
  r.mask = &small;
  bool freedBeforeCallback = false;
  // This replaces the counting callback of the fixture and looks at the plane from inside the
  // callback, which pins the order: free first, then notify.
  r.caller.onEnd = [&] { freedBeforeCallback = !runner->MaskPlane().HasStorage(); };
  Begin(r);
  const CAlphaPlane& plane = runner->MaskPlane();
  ASSERT_EQ(plane.Width(), 32);
  ASSERT_EQ(plane.Height(), 16);
  EXPECT_EQ(plane.Row(3)[7], 200);
  // The 8 x 4 mask lies unscaled in the top-left corner of the 32 x 16 plane; column 8 and row 4
  // are the first positions outside it and read 0.
  EXPECT_EQ(plane.Row(3)[8], 0);
  EXPECT_EQ(plane.Row(4)[0], 0);
  FrameAt(50);
  FrameAt(103);  // five positions a millisecond: 511 after 103 ms
  EXPECT_FALSE(Running());
  EXPECT_TRUE(freedBeforeCallback);
}

TEST_F(TransitionTest, MaskCrossReadsNoFurtherThanASmallMask) {
  // The pixel code covers 1024 x 768 whatever the mask; a 10 x 10 picture reads 0 beyond itself, which
  // forward at c = 0 is the new picture.
  CAlphaPlane small;
  ASSERT_EQ(small.Create(10, 10), 0);
  small.Fill(255);
  MakeScreen(8888, 1024, 768);
  TransitionRequest r = Request(TransitionKind::kMaskCross, 1000);
  r.mask = &small;
  Begin(r);
  FrameAt(0);
  // Inside the mask the value 255 is far above the soft band at c = 0, so the old picture stays;
  // column 10 is the first outside.
  EXPECT_TRUE(Is(*old, 9, 9));
  EXPECT_TRUE(Is(*neu, 10, 9));
  EXPECT_TRUE(Is(*neu, 1023, 767));
}

class TransitionFileTest : public TransitionTest {
 protected:
  void SetUp() override {
    TransitionTest::SetUp();
    files.SetBaseDirectory(folder.path());
    CFileSystem::SetCurrent(&files);
    // Grey columns in steps of 32, from 0 to 224, so a mask value tells which column it was read
    // from.
    const fixtures::Bytes bmp = fixtures::MakeBmp(8, 4, 24, false, [](int x, int) {
      const uint8_t v = uint8_t(x * 32);
      return fixtures::Bgra{v, v, v, 255};
    });
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before a test opens it.
    std::ofstream(folder / "mask.bmp", std::ios::binary)
        .write(reinterpret_cast<const char*>(bmp.data()), std::streamsize(bmp.size()));
  }
  void TearDown() override {
    // The current file system points at a member of this fixture, so it is cleared before that
    // member is destroyed.
    CFileSystem::SetCurrent(nullptr);
    TransitionTest::TearDown();
  }
  testsupport::TempDir folder;
  CFileSystem files;
};

TEST_F(TransitionFileTest, AMaskFileIsLoadedForEachTransition) {
  MakeScreen(8888, 32, 16);
  // kImageBlind comes twice, with another kind between, so its reused task must load the file
  // again after the plane was freed.
  for (TransitionKind kind : {TransitionKind::kImageBlind, TransitionKind::kMaskCross, TransitionKind::kImageBlind}) {
    TransitionRequest r = Request(kind, 100);
    r.maskFile = "mask.bmp";
    Begin(r);
    // Column 3 of the file holds 3 * 32 = 96; column 8 is just past its 8 columns.
    EXPECT_EQ(runner->MaskPlane().Row(2)[3], 96);
    EXPECT_EQ(runner->MaskPlane().Row(2)[8], 0);
    FrameAt(1000);
    EXPECT_FALSE(runner->MaskPlane().HasStorage());
  }
}

TEST_F(TransitionFileTest, RefusedStartsShowTheNewPictureAndCallNobody) {
  MakeScreen(8888, 32, 16);
  auto refused = [&](TransitionRequest r, TransitionStart why) {
    // Black first, and no frame is run afterwards, so the new picture can only have come from
    // Start itself.
    dst->Fill(0, 0, 0);
    clock.Set(kStart);
    EXPECT_EQ(runner->Start(r), why);
    EXPECT_TRUE(SamePixels(*dst, *neu));
    EXPECT_FALSE(Running());
    EXPECT_TRUE(tasks.Describe().empty());
    EXPECT_FALSE(runner->MaskPlane().HasStorage());
  };
  TransitionRequest missing = Request(TransitionKind::kMaskCross, 1000);
  missing.maskFile = "missing.bmp";
  refused(missing, TransitionStart::kMaskUnreadable);
  TransitionRequest none = Request(TransitionKind::kImageCross, 1000);
  refused(none, TransitionStart::kMaskUnreadable);
  struct Bad {
    int n, w, h;
  };
  // patternCount is the index of the last frame, so 0 is valid and means one frame, while -1 would
  // mean none. The other rows each have a valid count and one tile side that is zero or negative.
  for (Bad b : {Bad{-1, 16, 16}, Bad{0, 0, 16}, Bad{0, 16, 0}, Bad{2, -4, 16}}) {
    TransitionRequest p = Request(TransitionKind::kPattern, 1000);
    p.patternCount = b.n;
    p.tileWidth = b.w;
    p.tileHeight = b.h;
    // This file exists, so the refusal can only be due to the numbers.
    p.patternFile = "mask.bmp";
    refused(p, TransitionStart::kBadArguments);
  }
  EXPECT_EQ(resumed, 0);
  TransitionRequest noScreen = Request(TransitionKind::kCross, 1000);
  // Without a destination there is nowhere to show the new picture, so this case checks the result
  // alone and does not go through the lambda.
  noScreen.target.destination = nullptr;
  EXPECT_EQ(runner->Start(noScreen), TransitionStart::kNoScreen);
}

TEST_F(TransitionFileTest, APatternThatCannotBeReadStillRuns) {
  MakeScreen(8888, 32, 16);
  TransitionRequest r = Request(TransitionKind::kPattern, 100);
  r.patternFile = "missing.bmp";
  r.tileWidth = r.tileHeight = 8;
  Begin(r);
  FrameAt(100);
  EXPECT_FALSE(Running());
  EXPECT_EQ(resumed, 1);
  // Unlike a mask, an unreadable pattern is no reason to refuse: the transition keeps its timing
  // and its callback, and ends on the new picture without tiles over it.
  EXPECT_TRUE(SamePixels(*dst, *neu));
}

TEST_F(TransitionTest, StartingAnotherEndsTheOneRunning) {
  MakeScreen(8888, 32, 16);
  Begin(Request(TransitionKind::kCross, 1000));
  FrameAt(100);
  Begin(Request(TransitionKind::kBlind, 1000));
  // No frame has run since the second start, so the first caller was called back from within
  // Start.
  EXPECT_EQ(resumed, 1);
  EXPECT_TRUE(runner->Task(TransitionKind::kBlind).IsActive());
  EXPECT_FALSE(runner->Task(TransitionKind::kCross).IsActive());
  // Begin set the clock back to the start, so this is 1000 ms of the blind. The count of 2 also
  // shows that the ended cross does not call back again.
  FrameAt(1000);
  EXPECT_EQ(resumed, 2);
}

}  // namespace
}  // namespace transitiontest
