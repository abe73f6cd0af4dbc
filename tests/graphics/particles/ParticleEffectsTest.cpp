// The weather effects as the effect commands drive them, frame by frame on a fixed seed: what the
// first frame shows, the additive colour, directions, repeatability, starting and stopping within one
// pass, leaf animation and depth order, large script values, pausing, missing pictures and the saved
// settings.
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <memory>
#include <set>

#include "graphics/BlendTables.h"
#include "graphics/particles/ParticleEffects.h"
#include "graphics/particles/ParticleTestUtil.h"

using namespace particletest;

namespace {

// A script stand-in: runs `commands` in its pass 0, ahead of the effects (lower priority).
class CScriptTask : public CTask {
 public:
  // The callback keeps its own copy of the commands, because the parameter is gone by the time the
  // pass runs. It ends the task after one run, so the commands are carried out once.
  explicit CScriptTask(std::function<void()> commands) {
    SetCallback(0, [this, commands] {
      commands();
      End();
      return 0u;
    });
  }
};

class ParticleEffectsTest : public EffectTest {
 protected:
  void SetUp() override {
    // The base class comes first: it sets the task context, the file system and the frame that the
    // effects work with, and the folder that WritePictures fills.
    EffectTest::SetUp();
    WritePictures();
    effects = std::make_unique<CParticleEffects>(&frame);
  }
  void TearDown() override {
    // The effects go while the task list and the contexts still exist; the base TearDown clears
    // both.
    effects.reset();
    EffectTest::TearDown();
  }

  std::unique_ptr<CParticleEffects> effects;
};

// The greys a pixel takes when lightened n times by intensity 15, from black: 0, 15, 30, 44, ...
std::set<uint32_t> RainGreys() {
  std::set<uint32_t> greys;
  uint32_t v = 0;
  for (int n = 0; n < 40; ++n) {
    // Copies the level into all three channels, 15 becoming 0x0F0F0F. Black is the first entry, so
    // untouched pixels pass the lookup as well.
    greys.insert(v * 0x010101u);
    // The table first reduces the level already there, then 15 is added, so steps shrink as the
    // pixel brightens: from 30 the remainder is 29 and the sum 44. Once the level settles, the set
    // swallows the repeats.
    v = pixel::Tables().remainder[v * 256 + 15] + 15;
  }
  return greys;
}

TEST_F(ParticleEffectsTest, RainWithoutNowDrawsNothingInTheFirstFrameAndDropsFollow) {
  effects->Switch(ParticleKind::kRain, true, false);
  EXPECT_TRUE(effects->Rain().IsOn());
  EXPECT_EQ(effects->Rain().Count(), 100);
  // Without "Now" no drop is in flight yet; each waits its own number of frames, below
  // kStartDelayFrames.
  for (int i = 0; i < 100; ++i) {
    EXPECT_FALSE(effects->Rain().Drop(i).active);
    EXPECT_LT(effects->Rain().Drop(i).startDelay, CEasyEffect::kStartDelayFrames);
  }
  RunFrame();
  EXPECT_EQ(LitPixels(), 0);
  EXPECT_FALSE(frame.HasDirtyRect());
  int frames = 1;
  // The bound ends the test with a failure instead of looping for ever if no drop appears. The
  // longest wait is below kStartDelayFrames, and two frames are allowed on top.
  while (LitPixels() == 0 && frames < CEasyEffect::kStartDelayFrames + 2) {
    RunFrame();
    ++frames;
  }
  EXPECT_GT(LitPixels(), 0) << "no drop after " << frames << " frames";
}

TEST_F(ParticleEffectsTest, RainWithNowDrawsAdditiveGreyLinesAtOnceWhereTheFrameHasNoAlpha) {
  // The left quarter of the frame is covered (alpha 255): drops leave it alone.
  for (int y = 0; y < kH; ++y) std::fill_n(frame.GetAlphaPlane().Row(y), kW / 4, uint8_t(255));
  effects->Switch(ParticleKind::kRain, true, true);
  // With "Now" the start delays are skipped and all drops are in flight before the first frame
  // runs.
  for (int i = 0; i < 100; ++i) EXPECT_TRUE(effects->Rain().Drop(i).active);
  RunFrame();
  const std::set<uint32_t> greys = RainGreys();
  std::map<uint32_t, int> histogram;
  const std::vector<uint32_t> picture = Picture();
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const uint32_t p = picture[size_t(y) * kW + x];
      ASSERT_TRUE(x >= kW / 4 || p == 0) << "covered pixel drawn at " << x << "," << y;
      if (p) ++histogram[p];
      ASSERT_TRUE(greys.count(p)) << std::hex << p << " at " << std::dec << x << "," << y;
    }
  }
  // The map is ordered by colour, so its first key is the dimmest lit pixel, which must be a
  // single line on black.
  ASSERT_FALSE(histogram.empty());
  // Mostly single lines (15, 15, 15); crossings are brighter.
  EXPECT_EQ(histogram.begin()->first, 0x0F0F0Fu);
  int single = histogram[0x0F0F0Fu], total = 0;
  for (const auto& [colour, count] : histogram) total += count;
  EXPECT_GT(single, total * 9 / 10);
  EXPECT_TRUE(frame.HasDirtyRect());
}

TEST_F(ParticleEffectsTest, SnowAngleTurnsFlakesInFlight) {
  struct Case {
    int angle;
    double sign;
  } cases[] = {{90, 1.0}, {-90, -1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    // Seeding again gives both angles the same sequence of random numbers, so the cases differ
    // only in direction.
    EngineRandom().Seed(kSeed);
    // A spread of 1 leaves no scatter around the angle, so all flakes share one direction.
    effects->SetRandomness(ParticleKind::kSnow, 1);
    effects->SetStrength(ParticleKind::kSnow, 300);
    effects->Switch(ParticleKind::kSnow, true, true);
    RunFrame();
    // The angle changes only after a frame has run, so the flakes measured below started under
    // another direction.
    effects->SetAngle(ParticleKind::kSnow, c.angle);
    for (int f = 0; f < 3; ++f) {
      std::vector<SnowFlake> before;
      for (int i = 0; i < 300; ++i) before.push_back(effects->Snow().Flake(i));
      RunFrame();
      int moved = 0;
      for (int i = 0; i < 300; ++i) {
        const SnowFlake& now = effects->Snow().Flake(i);
        // Only a flake active on both sides of the frame has a meaningful step.
        if (!before[i].active || !now.active) continue;
        const double dx = now.x - before[i].x, dy = now.y - before[i].y;
        EXPECT_GT(dx * c.sign, 0.9) << i;
        // The path is not quite level because pi is taken as 3.14: the cosine at 90 degrees is
        // about 0.0008 instead of 0, well inside the one percent allowed.
        EXPECT_LT(std::abs(dy), 0.01 * std::abs(dx)) << i;
        ++moved;
      }
      // Keeps the loop from passing with hardly any flake compared.
      EXPECT_GT(moved, 100);
    }
    effects->Switch(ParticleKind::kSnow, false, false);
    // Lets the switch-off take effect, so the next case starts from a stopped effect.
    RunFrame();
  }
}

TEST_F(ParticleEffectsTest, TheSameSeedDrawsTheSameFrames) {
  // Plays 12 frames with a set of effects of its own and returns the pictures after frames 4, 8
  // and 12. The seed is set before the effects are created, so any number drawn from then on
  // belongs to the repeatable sequence.
  auto run = [this](ParticleKind kind, uint32_t seed) {
    EngineRandom().Seed(seed);
    auto own = std::make_unique<CParticleEffects>(&frame);
    own->Switch(kind, true, true);
    std::vector<std::vector<uint32_t>> pictures;
    for (int f = 0; f < 12; ++f) {
      RunFrame();
      if (f % 4 == 3) pictures.push_back(Picture());
    }
    // The effect ends in one more frame, while its owner still exists; own is destroyed on return.
    own->StopAll();
    RunFrame();
    return pictures;
  };
  for (ParticleKind kind : {ParticleKind::kRain, ParticleKind::kSnow, ParticleKind::kLeaf}) {
    SCOPED_TRACE(static_cast<int>(kind));
    const auto first = run(kind, 5);
    // Without enough lit pixels the comparison below could succeed on black frames.
    EXPECT_GT(std::count_if(first[0].begin(), first[0].end(), [](uint32_t p) { return p != 0; }), 100);
    EXPECT_TRUE(first == run(kind, 5));
    // A different seed must show, otherwise the equality above would not prove that the seed
    // matters.
    EXPECT_FALSE(first == run(kind, 6));
  }
}

TEST_F(ParticleEffectsTest, OffThenOnInOnePassKeepsTheEffectRunningAndRestartsIt) {
  effects->Switch(ParticleKind::kRain, true, true);
  RunFrame();
  // Both commands run in pass 0 ahead of the rain's own task, so the rain sees off and on together
  // and must not act on the off alone.
  CScriptTask script([this] {
    effects->Switch(ParticleKind::kRain, false, false);
    effects->Switch(ParticleKind::kRain, true, false);
  });
  script.Start();
  RunFrame();
  EXPECT_TRUE(effects->Rain().IsOn());
  // The task must still be in the list; an end left pending from the off would have removed it in
  // this frame.
  EXPECT_TRUE(m_tasks.Contains(&effects->Rain()));
  EXPECT_EQ(effects->Settings()[ParticleKind::kRain].on, 1);
  // Restarted without "Now": every drop waits again.
  EXPECT_EQ(LitPixels(), 0);
  int frames = 0;
  while (LitPixels() == 0 && frames++ < CEasyEffect::kStartDelayFrames + 2) RunFrame();
  EXPECT_GT(LitPixels(), 0);

  // OFF alone ends it for good.
  CScriptTask off([this] { effects->Switch(ParticleKind::kRain, false, false); });
  off.Start();
  RunFrame();
  EXPECT_FALSE(effects->Rain().IsOn());
  // One frame is enough for the off to take the task out of the list.
  EXPECT_FALSE(m_tasks.Contains(&effects->Rain()));
  RunFrame();
  EXPECT_EQ(LitPixels(), 0);
}

TEST_F(ParticleEffectsTest, LeavesOfAStartWithNowAnimateFromTheFirstFrame) {
  effects->Switch(ParticleKind::kLeaf, true, true);
  const CEasyLeaf& leaf = effects->Leaf();
  ASSERT_EQ(leaf.Count(), 300);
  std::vector<int> firstFrame;
  for (int i = 0; i < 300; ++i) {
    const Leaf& l = leaf.LeafAt(i);
    // The picture a leaf was given decides its frame count and its base delay; up to 2 frames of
    // random delay are added.
    const LeafLayout& sheet = CParticleEffects::kLeafSheets[l.image];
    EXPECT_EQ(l.frameCount, sheet.frameCount) << i;
    EXPECT_GE(l.frameDelay, sheet.frameDelay);
    EXPECT_LE(l.frameDelay, sheet.frameDelay + 2);
    EXPECT_LT(l.frame, l.frameCount);
    firstFrame.push_back(l.frame);
  }
  // Leaves that stay in flight for ten frames (not gone and spawned anew) have all moved on a frame:
  // the longest frame delay is 6 + 2.
  std::vector<bool> stayed(300, true);
  for (int f = 0; f < 10; ++f) {
    RunFrame();
    if (f == 0) {
      EXPECT_GT(LitPixels(), 0);
    }
    // Once a leaf has been inactive after a frame it stays out of the count, even if its slot is
    // used again, since a new leaf has no link to the frame noted at the start.
    for (int i = 0; i < 300; ++i) stayed[i] = stayed[i] && leaf.LeafAt(i).active;
  }
  int animated = 0, staying = 0;
  for (int i = 0; i < 300; ++i) {
    if (!stayed[i]) continue;
    ++staying;
    animated += leaf.LeafAt(i).frame != firstFrame[i];
  }
  EXPECT_GT(staying, 100);
  EXPECT_EQ(animated, staying);
}

TEST_F(ParticleEffectsTest, LeavesAreSteppedOncePerFrameInAnyBandAlsoPastDepth100) {
  CEasyLeaf& leaf = effects->Leaf();
  // A fast depth speed (20 a frame) makes leaves cross bands every frame and pass z = 100 soon.
  leaf.Setup(200, 0, 0.0, 1, 50, 80, 100.0, 1.0);
  leaf.Start(&frame, CParticleEffects::kPriority, true);
  bool sawDeep = false;
  for (int f = 0; f < 10; ++f) {
    std::vector<Leaf> before;
    // Copies, because the frame changes the leaves in place.
    for (int i = 0; i < 200; ++i) before.push_back(leaf.LeafAt(i));
    RunFrame();
    for (int i = 0; i < 200; ++i) {
      const Leaf& now = leaf.LeafAt(i);
      if (!before[i].active || !now.active) continue;
      sawDeep = sawDeep || before[i].z >= 100.0;
      // A leaf that changes band during the pass could be met twice or not at all; that would show
      // as a step of 40 or 0 instead of 20.
      EXPECT_DOUBLE_EQ(now.z - before[i].z, 20.0) << i;
      double turn = now.rotation - before[i].rotation;
      // The rotation wraps at 1024: from 1023.5 to 0.5 the difference is -1023, and adding 1024
      // gives the true step of 1.
      if (turn < 0) turn += 1024.0;
      EXPECT_DOUBLE_EQ(turn, 1.0) << i;
      EXPECT_GT(now.y, before[i].y) << i;
    }
  }
  // Confirms that some leaf was stepped from beyond depth 100, the range the last band has to take
  // in.
  EXPECT_TRUE(sawDeep);
}

TEST_F(ParticleEffectsTest, LeavesAreDrawnFarBandsFirstAndInIndexOrderWithinABand) {
  // One colour per sheet, so the frame shows which leaf was drawn last where leaves overlap.
  CEasyLeaf& leaf = effects->Leaf();
  const uint32_t colours[3] = {0xFF0000, 0x00FF00, 0x0000FF};
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(leaf.Image(i).Create(16, 16, DDSCAPS_SYSTEMMEMORY, 8888), 0);
    leaf.Image(i).Fill(int(colours[i] >> 16), int((colours[i] >> 8) & 0xFF), int(colours[i] & 0xFF));
    // A single frame per sheet rules out animation, so the reference can always copy from (0, 0).
    leaf.SetLayout(i, LeafLayout{16, 16, 1, 0});
  }
  leaf.Setup(1999, 0, 0.0, 1, 50, 100, 0.0, 0.0);
  leaf.Start(&frame, CParticleEffects::kPriority, true);
  std::vector<Leaf> before;
  // Taken before the frame runs, because a leaf is drawn where it stands at that moment; positions
  // read afterwards would not match the picture.
  for (int i = 0; i < 1999; ++i) before.push_back(leaf.LeafAt(i));
  RunFrame();
  const std::vector<uint32_t> drawn = Picture();

  // The same leaves drawn by hand in a given order onto a black frame.
  auto reference = [&](bool byBand) {
    CDirectDrawSurface out;
    EXPECT_EQ(out.Create(kW, kH, DDSCAPS_SYSTEMMEMORY, 8888), 0);
    // Without bands there is a single round over all leaves, which is plain index order. With
    // bands, the leaves of a lower band are covered by those of a higher one.
    for (int band = 0; band < (byBand ? particles::kDepthBands : 1); ++band) {
      for (int i = 0; i < 1999; ++i) {
        const Leaf& l = before[i];
        if (byBand && particles::DepthBand(l.z) != band) continue;
        // The size grows with depth in whole numbers, truncated at each division: z = 29.5 gives
        // 29 + 1 = 30 and 30 * 1024 / 100 = 307, while z = 0 gives 10. Computing in floating point
        // would yield other zooms and a different picture.
        const double zoom = double((int(l.z) * 100 / 100 + 1) * 1024 / 100);
        out.RotateBlt(int(l.x), int(l.y), &leaf.Image(l.image), 0, 0, 16, 16, int(l.rotation), zoom);
      }
    }
    std::vector<uint32_t> picture(size_t(kW) * kH);
    const uint8_t* p = out.Lock();
    // Copied row by row, since the pitch may be larger than the width in bytes.
    for (int y = 0; y < kH; ++y) std::memcpy(&picture[size_t(y) * kW], p + size_t(y) * out.GetPitch(), size_t(kW) * 4);
    out.Unlock();
    // Drops the top byte as Picture() does, so only the colours are compared.
    for (uint32_t& v : picture) v &= 0xFFFFFF;
    return picture;
  };
  EXPECT_TRUE(drawn == reference(true));
  EXPECT_FALSE(drawn == reference(false)) << "the leaves do not overlap enough to tell the orders apart";
}

TEST_F(ParticleEffectsTest, LargeAnglesAndSpreadsStayInRange) {
  struct Case {
    int angle;
    int rand;
  } cases[] = {{INT_MAX, 1}, {INT_MAX, 360}, {INT_MIN, 1}, {INT_MIN, 5000}, {-90, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.angle << " " << c.rand);
    effects->SetRandomness(ParticleKind::kRain, c.rand);
    effects->SetAngle(ParticleKind::kRain, c.angle);
    effects->Switch(ParticleKind::kRain, true, true);
    const CEasyRain& rain = effects->Rain();
    // The spread is kept within 1 to 360, so 0 becomes 1 and 5000 becomes 360.
    EXPECT_EQ(rain.Rand(), std::clamp(c.rand, 1, 360));
    // INT_MAX reduces to 127 and INT_MIN to 232; the spawn line has to be that of the reduced
    // angle.
    const int reduced = particles::ReduceDegrees(c.angle);
    const particles::SpawnLine expected = particles::MakeSpawnLine(reduced);
    EXPECT_EQ(rain.Line().origin.x, expected.origin.x);
    EXPECT_EQ(rain.Line().origin.y, expected.origin.y);
    for (int i = 0; i < rain.Count(); ++i) {
      const int d = rain.Drop(i).direction;
      ASSERT_GE(d, 0);
      ASSERT_LT(d, 360);
      // Only a spread of 1 fixes the direction; with wider ones the range check above is all that
      // can be said.
      ASSERT_TRUE(rain.Rand() != 1 || d == reduced) << d;
    }
    RunFrame();
    EXPECT_GT(LitPixels(), 0);
  }
}

TEST_F(ParticleEffectsTest, StrengthAndSpreadAreClampedWhileTheSettingsKeepTheScriptsValues) {
  effects->SetStrength(ParticleKind::kRain, 5000);
  effects->SetRandomness(ParticleKind::kRain, 0);
  effects->SetStrength(ParticleKind::kSnow, -3);
  // The effect works with the clamped numbers, 5000 becoming kMaxCount and -3 becoming 0, while
  // Settings() returns what the script passed, as the saved record needs.
  EXPECT_EQ(effects->Rain().Count(), CEasyEffect::kMaxCount);
  EXPECT_EQ(effects->Rain().Rand(), 1);
  EXPECT_EQ(effects->Snow().Count(), 0);
  EXPECT_EQ(effects->Settings()[ParticleKind::kRain].strength, 5000);
  EXPECT_EQ(effects->Settings()[ParticleKind::kRain].randomness, 0);
  effects->Switch(ParticleKind::kRain, true, true);
  EXPECT_EQ(effects->Rain().Count(), CEasyEffect::kMaxCount);
  // Index 1998 is the last drop at full strength; slot 1999 can be read but stays unused.
  EXPECT_TRUE(effects->Rain().Drop(1998).active);
  EXPECT_FALSE(effects->Rain().Drop(1999).active);
}

TEST_F(ParticleEffectsTest, PausedEffectsNeitherMoveNorDraw) {
  effects->Switch(ParticleKind::kRain, true, true);
  effects->Switch(ParticleKind::kSnow, true, true);
  effects->SetPaused(true);
  // A copy, not a reference, so it still holds the old position after the frames below.
  const RainDrop drop = effects->Rain().Drop(0);
  RunFrame();
  EXPECT_EQ(LitPixels(), 0);
  EXPECT_EQ(effects->Rain().Drop(0).y, drop.y);
  // An effect switched on while paused waits too.
  effects->Switch(ParticleKind::kLeaf, true, true);
  RunFrame();
  EXPECT_EQ(LitPixels(), 0);
  effects->SetPaused(false);
  RunFrame();
  EXPECT_GT(LitPixels(), 0);
  EXPECT_NE(effects->Rain().Drop(0).y, drop.y);
}

TEST_F(ParticleEffectsTest, AMissingPictureIsReportedByNameAndTheEffectGoesOn) {
  // The pictures are deleted after SetUp wrote them but before the first Switch, which is when a
  // missing one is reported.
  std::filesystem::remove(m_data / U8(u8"雪2.bmp"));
  for (int i = 0; i < 3; ++i) std::filesystem::remove(m_data / ("chaha0" + std::to_string(i) + ".bmp"));
  effects->Switch(ParticleKind::kSnow, true, true);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(U8(u8"雪2.bmp")), std::string::npos) << lines[0];
  // Only the missing picture stays without pixels; its neighbour is loaded and the snow still
  // draws.
  EXPECT_FALSE(effects->Snow().Image(1).HasPixelMemory());
  EXPECT_TRUE(effects->Snow().Image(0).HasPixelMemory());
  RunFrame();
  EXPECT_GT(LitPixels(), 0);
  effects->Switch(ParticleKind::kLeaf, true, true);
  // One line for the snow picture plus one for each of the three leaf sheets, so index 3 is the
  // last sheet.
  EXPECT_EQ(lines.size(), 4u);
  EXPECT_NE(lines[3].find("chaha02.bmp"), std::string::npos) << lines[3];
  RunFrame();
  EXPECT_TRUE(effects->Leaf().IsOn());
}

TEST(ParticleEffectSettings, TheRecordIsLittleEndianAndRoundTrips) {
  ParticleEffectSettings s = ParticleEffectSettings::GameStart();
  EXPECT_EQ(s[ParticleKind::kRain], (ParticleEffectSetting{0, 100, 0, 0, 5}));
  EXPECT_EQ(s[ParticleKind::kSnow], (ParticleEffectSetting{0, 1000, 0, 0, 5}));
  EXPECT_EQ(s[ParticleKind::kLeaf], (ParticleEffectSetting{0, 300, 5, 10, 10}));
  // Negative numbers and four different bytes in one field make a wrong byte order or a lost sign
  // visible.
  s[ParticleKind::kSnow] = {1, 0x01020304, -2, -90, INT_MIN};
  uint8_t bytes[ParticleEffectSettings::kRecordSize + 1];
  // A guard byte behind the record shows whether writing runs past its end.
  bytes[ParticleEffectSettings::kRecordSize] = 0xAB;
  WriteParticleEffectSettings(s, bytes);
  EXPECT_EQ(bytes[ParticleEffectSettings::kRecordSize], 0xAB);
  // Five 4-byte fields, lowest byte first: 0x01020304 becomes 4, 3, 2, 1, then -2 is FE FF FF FF
  // and -90 is A6 FF FF FF. Snow is the second entry, hence offset 20 below.
  const uint8_t snow[20] = {1, 0, 0, 0, 4, 3, 2, 1, 0xFE, 0xFF, 0xFF, 0xFF, 0xA6, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0x80};
  EXPECT_TRUE(std::equal(std::begin(snow), std::end(snow), bytes + 20));
  ParticleEffectSettings back;
  ASSERT_TRUE(ReadParticleEffectSettings(bytes, ParticleEffectSettings::kRecordSize, &back));
  EXPECT_EQ(back, s);
  // A short record reads nothing; an on flag other than 0 or 1 reads as on.
  ParticleEffectSettings untouched;
  EXPECT_FALSE(ReadParticleEffectSettings(bytes, ParticleEffectSettings::kRecordSize - 1, &untouched));
  EXPECT_EQ(untouched, ParticleEffectSettings{});
  // Offset 40 is the on flag of the third entry, the leaves.
  bytes[40] = 7;
  ASSERT_TRUE(ReadParticleEffectSettings(bytes, ParticleEffectSettings::kRecordSize, &back));
  EXPECT_EQ(back[ParticleKind::kLeaf].on, 1);
}

TEST_F(ParticleEffectsTest, ARestoredGameDrawsItsEffectsInTheFirstFrame) {
  effects->SetStrength(ParticleKind::kSnow, 400);
  effects->SetAngle(ParticleKind::kSnow, 30);
  effects->Switch(ParticleKind::kSnow, true, false);
  effects->Switch(ParticleKind::kRain, true, true);
  uint8_t record[ParticleEffectSettings::kRecordSize];
  // The record is taken while both effects run, so the reset below cannot alter it.
  WriteParticleEffectSettings(effects->Settings(), record);
  EXPECT_EQ(effects->Settings()[ParticleKind::kSnow], (ParticleEffectSetting{1, 400, 0, 30, 5}));

  // A new game stops everything; the load brings back the snow (and the rain), fully developed.
  effects->ResetForNewGame();
  RunFrame();
  EXPECT_EQ(LitPixels(), 0);
  EXPECT_EQ(effects->Settings(), ParticleEffectSettings::GameStart());
  ParticleEffectSettings loaded;
  ASSERT_TRUE(ReadParticleEffectSettings(record, sizeof record, &loaded));
  loaded[ParticleKind::kRain].on = 0;
  effects->Switch(ParticleKind::kRain, true, true);  // running before the load, off in the save
  // Restoring has to work in both directions: start the snow that the reset stopped, and end the
  // rain that is running now but off in the loaded settings.
  effects->Restore(loaded);
  EXPECT_EQ(effects->Settings(), loaded);
  RunFrame();
  EXPECT_TRUE(effects->Snow().IsOn());
  EXPECT_FALSE(effects->Rain().IsOn());
  EXPECT_EQ(effects->Snow().Count(), 400);
  EXPECT_EQ(effects->Snow().Angle(), 30);
  // Flakes only: nothing of the rain's lines is left.
  EXPECT_GT(LitPixels(), 0);
  // The flake pictures are grey 40, 60 and 90, whereas a single rain line on black gives 15 and
  // two crossing ones 30.
  for (uint32_t p : Picture()) ASSERT_TRUE(p == 0 || (p & 0xFF) >= 40) << std::hex << p;
}

}  // namespace
