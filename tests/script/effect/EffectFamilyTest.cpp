// The effect commands run by the interpreter on the virtual clock with a fixed seed: what the first frame
// shows with and without "Now", the snow turned to the right, repeatable frames, the stored settings and
// their game-start values, and the settings' save record with the restore after a load.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "graphics/SurfaceRegistry.h"
#include "graphics/particles/ParticleEffects.h"
#include "script/ScriptTestUtil.h"
#include "script/effect/EffectFamily.h"
#include "script/image/ImageTestUtil.h"

using namespace scripttest;

namespace {

constexpr int kW = 1024, kH = 768;
constexpr uint32_t kSeed = 77;

// A story with the application's effects drawing into a 1024 x 768 frame that is cleared to black
// before every frame, as the scene's composition would.
class EffectWorld {
 public:
  explicit EffectWorld(const std::string& mainUtf8, uint32_t seed = kSeed) : world({{"main.txt", S(mainUtf8)}}) {
    CSurfaceRegistry::SetCurrent(&registry);
    EngineRandom().Seed(seed);
    EXPECT_EQ(frame.Create(kW, kH, DDSCAPS_SYSTEMMEMORY, 8888), 0);
    auto write = [this](const std::u8string& name, int size, uint8_t grey) {
      std::ofstream(world.data.path() / std::string(name.begin(), name.end()), std::ios::binary)
          << imgtest::SolidBmp(size, size, {grey, grey, grey, 255});
    };
    write(u8"雪.bmp", 4, 40);
    write(u8"雪2.bmp", 4, 60);
    write(u8"雪3.bmp", 2, 90);
    for (int i = 0; i < 3; ++i) write(u8"chaha0" + std::u8string(1, char8_t('0' + i)) + u8".bmp", 112, 120);
    effects = std::make_unique<CParticleEffects>(&frame);
    Family().SetEffects(effects.get());
  }
  ~EffectWorld() {
    effects.reset();
    CSurfaceRegistry::SetCurrent(nullptr);
  }

  CEffectFamily& Family() { return world.game.Get<CEffectFamily>(); }
  void Start() { world.Start(); }
  void Frame(int count = 1) {
    for (int i = 0; i < count; ++i) {
      frame.Fill(0, 0, 0);
      world.Frame();
    }
  }
  // The frame's colours, 0x00RRGGBB row by row.
  std::vector<uint32_t> Picture() {
    std::vector<uint32_t> out(size_t(kW) * kH);
    const uint8_t* p = frame.Lock();
    for (int y = 0; y < kH; ++y) std::memcpy(&out[size_t(y) * kW], p + size_t(y) * size_t(frame.GetPitch()), kW * 4);
    frame.Unlock();
    for (uint32_t& v : out) v &= 0xFFFFFF;
    return out;
  }
  int Lit() {
    auto picture = Picture();
    return int(std::count_if(picture.begin(), picture.end(), [](uint32_t p) { return p != 0; }));
  }

  World world;
  CSurfaceRegistry registry;
  CDirectDrawSurface frame;
  std::unique_ptr<CParticleEffects> effects;
};

std::vector<uint8_t> Saved(const CEffectFamily& family) {
  StateWriter out;
  family.SaveState(out);
  return out.Bytes();
}

}  // namespace

TEST(EffectFamilyTest, TheFirstFrameIsEmptyWithoutNowAndRainsWithIt) {
  struct Case {
    const char* script;
    bool litAtOnce;
  } cases[] = {
      {"<EasyRain ON>\r\n<TW 60000>", false},
      {"<EasyRain ON, Now>\r\n<TW 60000>", true},
      {"<EasyRain on, NOW>\r\n<TW 60000>", true},
      {"<EasyRain ON, later>\r\n<TW 60000>", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EffectWorld w(c.script);
    w.Start();
    w.Frame();
    EXPECT_TRUE(w.effects->Rain().IsOn());
    EXPECT_EQ(w.Family().State()[ParticleKind::kRain].on, 1);
    if (!c.litAtOnce) {
      EXPECT_EQ(w.Lit(), 0);
      continue;
    }
    // Lines of the additive grey 15 (crossings brighter) and nothing else.
    const auto picture = w.Picture();
    int single = 0, lit = 0;
    for (uint32_t p : picture) {
      if (!p) continue;
      ++lit;
      if (p == 0x0F0F0F) ++single;
      ASSERT_EQ(p & 0xFF, (p >> 8) & 0xFF) << std::hex << p;
      ASSERT_EQ(p & 0xFF, (p >> 16) & 0xFF) << std::hex << p;
    }
    EXPECT_GT(lit, 1000);
    EXPECT_GT(single, lit * 9 / 10);
  }
}

TEST(EffectFamilyTest, SnowAngleNinetyBlowsTheFlakesToTheRight) {
  for (int angle : {90, -90}) {
    SCOPED_TRACE(angle);
    EffectWorld w("<EasySnowRand 1>\r\n<EasySnow ON, Now>\r\n<TW 100>\r\n<EasySnowAngle " + std::to_string(angle) +
                  ">\r\n<TW 60000>");
    w.Start();
    w.Frame(5);  // the angle is given in the fourth frame
    ASSERT_EQ(w.effects->Snow().Angle(), angle);
    const CEasySnow& snow = w.effects->Snow();
    std::vector<SnowFlake> before;
    for (int i = 0; i < snow.Count(); ++i) before.push_back(snow.Flake(i));
    w.Frame();
    int moved = 0;
    for (int i = 0; i < snow.Count(); ++i) {
      const SnowFlake &a = before[size_t(i)], &b = snow.Flake(i);
      if (!a.active || !b.active) continue;
      ++moved;
      const double dx = (b.x - a.x) * (angle > 0 ? 1 : -1);
      EXPECT_GT(dx, 0.9) << "flake " << i;
      // Sideways (the degree table's pi is 3.14, so not exactly).
      EXPECT_LT(std::abs(b.y - a.y), dx * 0.01) << "flake " << i;
    }
    EXPECT_GT(moved, 500);
    EXPECT_GT(w.Lit(), 0);
  }
}

TEST(EffectFamilyTest, TheSameSeedGivesTheSameFrames) {
  const std::string script =
      "<EasyRain ON, Now>\r\n<EasySnow ON>\r\n<EasyLeafPow 60>\r\n<EasyLeaf ON, Now>\r\n<TW 300>\r\n"
      "<EasyRainAngle 20>\r\n<EasyLeafSpeed 3>\r\n<TW 60000>";
  auto run = [&](uint32_t seed) {
    EffectWorld w(script, seed);
    w.Start();
    std::vector<std::vector<uint32_t>> frames;
    for (int f = 0; f < 40; ++f) {
      w.Frame();
      if (f % 13 == 0) frames.push_back(w.Picture());
    }
    EXPECT_GT(w.Lit(), 0);
    EXPECT_TRUE(w.world.logs.errors.empty()) << "the flake and leaf pictures are there";
    return frames;
  };
  const auto first = run(kSeed);
  EXPECT_TRUE(first == run(kSeed));
  EXPECT_FALSE(first == run(kSeed + 1));
}

TEST(EffectFamilyTest, CommandsStoreTheirValuesFromTheGameStartOn) {
  EffectWorld w(
      "<EasyRainPow 5000>\r\n<EasyRainSpeed n>\r\n<EasyRainAngle 400>\r\n<EasyRainRand 0>\r\n<EasyRain ON>\r\n"
      "<EasyRain OFF>\r\n<EasySnowSpeed 3>\r\n<EasyLeafAngle -45>\r\n<TW 60000>");
  const ParticleEffectSettings start = ParticleEffectSettings::GameStart();
  EXPECT_EQ(start[ParticleKind::kRain], (ParticleEffectSetting{0, 100, 0, 0, 5}));
  EXPECT_EQ(start[ParticleKind::kSnow], (ParticleEffectSetting{0, 1000, 0, 0, 5}));
  EXPECT_EQ(start[ParticleKind::kLeaf], (ParticleEffectSetting{0, 300, 5, 10, 10}));
  w.Start();
  w.Frame();
  const ParticleEffectSettings& s = w.Family().State();
  // OFF clears the on flag and keeps the values for the next ON; the script's values are kept as given,
  // the effects clamp them.
  EXPECT_EQ(s[ParticleKind::kRain], (ParticleEffectSetting{0, 5000, 42, 400, 0}));
  EXPECT_EQ(s[ParticleKind::kSnow], (ParticleEffectSetting{0, 1000, 3, 0, 5}));
  EXPECT_EQ(s[ParticleKind::kLeaf], (ParticleEffectSetting{0, 300, 5, -45, 10}));
  EXPECT_TRUE(s == w.effects->Settings());
  EXPECT_FALSE(w.effects->Rain().IsOn());
  EXPECT_EQ(w.effects->Rain().Count(), CEasyEffect::kMaxCount);
  EXPECT_EQ(w.effects->Rain().Rand(), 1);
  EXPECT_EQ(w.effects->Snow().Speed(), 3.0);

  // The end of the game stops the effects and keeps the settings; a new game starts from the defaults.
  w.world.game.Dispatch("<EasySnow ON>");
  ASSERT_TRUE(w.effects->Snow().IsOn());
  w.world.game.EndGame();
  EXPECT_FALSE(w.effects->Snow().IsOn());
  EXPECT_EQ(w.Family().State()[ParticleKind::kSnow].on, 1);
  w.world.game.StartGame();
  EXPECT_TRUE(w.Family().State() == start);
  EXPECT_TRUE(w.effects->Settings() == start);
}

TEST(EffectFamilyTest, WithoutEffectsTheCommandsOnlyKeepTheSettings) {
  World world({{"main.txt", S("<EasyLeaf ON, Now>\r\n<EasyLeafPow 12>\r\n<TW 60000>")}});
  world.Start();
  world.Frame();
  EXPECT_EQ(world.game.Get<CEffectFamily>().State()[ParticleKind::kLeaf], (ParticleEffectSetting{1, 12, 5, 10, 10}));
}

TEST(EffectFamilyTest, SettingsSurviveASaveAndTheEffectsDrawInTheFirstFrameAfterTheLoad) {
  ParticleEffectSettings saved;
  std::vector<uint8_t> bytes;
  {
    EffectWorld w(
        "<EasyRainPow 300>\r\n<EasyRainAngle 30>\r\n<EasyRain ON>\r\n<EasyLeafRand 3>\r\n<EasyLeaf ON>\r\n"
        "<EasySnow ON>\r\n<EasySnow OFF>\r\n<TW 60000>");
    w.Start();
    w.Frame();
    saved = w.Family().State();
    bytes = Saved(w.Family());
  }
  // The record of the save file: rain, snow, leaves, each on, strength, speed, angle, randomness.
  ASSERT_EQ(bytes.size(), ParticleEffectSettings::kRecordSize);
  uint8_t record[ParticleEffectSettings::kRecordSize];
  WriteParticleEffectSettings(saved, record);
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), record));

  // Another story, loaded into as a save would be: a new game, then the saved settings.
  EffectWorld w("<TW 60000>");
  w.Start();
  w.Frame();
  StateReader in(bytes);
  ASSERT_TRUE(w.Family().RestoreState(in));
  EXPECT_TRUE(w.Family().State() == saved);
  EXPECT_TRUE(w.effects->Settings() == saved);
  EXPECT_TRUE(w.effects->Rain().IsOn());
  EXPECT_TRUE(w.effects->Leaf().IsOn());
  EXPECT_FALSE(w.effects->Snow().IsOn());
  EXPECT_EQ(w.effects->Rain().Angle(), 30);
  EXPECT_EQ(w.effects->Rain().Count(), 300);
  // Restarted fully developed: the first frame after the load shows them.
  w.Frame();
  EXPECT_GT(w.Lit(), 1000);

  // Damaged bytes: any on flag counts as on; a short record is refused, what was read is in place.
  std::vector<uint8_t> damaged = bytes;
  damaged[20] = 7;  // snow's on flag
  StateReader odd(damaged);
  ASSERT_TRUE(w.Family().RestoreState(odd));
  EXPECT_EQ(w.Family().State()[ParticleKind::kSnow].on, 1);
  EXPECT_TRUE(w.effects->Snow().IsOn());
  StateReader shortRecord(bytes.data(), 30);
  EXPECT_FALSE(w.Family().RestoreState(shortRecord));
  EXPECT_EQ(w.Family().State()[ParticleKind::kRain], saved[ParticleKind::kRain]);
  EXPECT_EQ(w.Family().State()[ParticleKind::kLeaf].on, 0);
  EXPECT_FALSE(w.effects->Leaf().IsOn());
}
