// Sound channels on the virtual clock with the headless device: the four volume factors, fades and slides
// in the channel's task, play and pause, looping music and a loop position heard in the mix, and the
// volume options.
#include <gtest/gtest.h>

#include "ChannelFixtures.h"
#include "TestSupport.h"
#include "core/GameErrorLog.h"
#include "core/Task.h"
#include "platform/Sjis.h"
#include "sound/ChannelVolumes.h"
#include "sound/SoundProcess.h"

namespace {

using namespace channelfixtures;

// Amplitude of the generated tones. ExpectedLevel gets the same number, so a level measured in the
// recording can be compared with its source.
constexpr double kTone = 8000;

// One channel over a sound archive, on its own task list and clock.
struct Rig {
  // The body runs after all members are built, so it may hand out the addresses of members
  // declared further down. The log observer captures this as well, so a rig has to stay where it
  // was constructed.
  explicit Rig(const std::map<std::string, Bytes>& files = DefaultFiles()) : archive(dir.path(), files), output(clock) {
    CTask::SetContext(&tasks, &hooks);
    log.Setup(1, nullptr, "");
    log.stamp = [] { return std::string(); };
    log.observer = [this](const std::string& line) { errors.push_back(platform::SjisToUtf8(line)); };
    CGameErrorLog::SetCurrent(&log);
    channel.SetManager(&output.manager);
  }
  // Runs before any member is destroyed: the tasks are unlinked and the global pointers cleared
  // while the list, the hooks and the log still exist.
  ~Rig() {
    tasks.RemoveAll();
    CTask::SetContext(nullptr, nullptr);
    CGameErrorLog::SetCurrent(nullptr);
  }
  // Static because the constructor uses it as a default argument, when no object exists yet.
  static std::map<std::string, Bytes> DefaultFiles() { return {{"tone.wav", ToneWave(3000, 440, kTone)}}; }

  // One frame of the application: the refills due, both passes, then the time of a frame.
  void Frame(uint32_t ms = 33) {
    output.manager.RunDueTimers();
    tasks.BeginFrame();
    tasks.RunPass(0);
    tasks.RunPass(1);
    tasks.EndFrame();
    // The clock moves last, so the first frame after a fade is started still sees 0 ms elapsed. A
    // 1000 ms fade stepped by 100 ms therefore needs eleven frames, not ten.
    clock.Advance(ms);
  }
  // Runs whole frames until ms is covered, so it can overshoot: 400 ms in steps of 33 takes 13
  // frames, which is 429 ms. The step must not be 0, or the loop would never end.
  void RunFor(uint32_t ms, uint32_t step = 33) {
    for (uint32_t t = 0; t < ms; t += step) Frame(step);
  }
  bool TaskLinked() const { return tasks.Contains(&channel); }
  // ASSERT_TRUE returns from this helper only: a failed load marks the test as failed, but the
  // caller goes on.
  void LoadTone() { ASSERT_TRUE(channel.Load("tone.wav", kSoundKindStatic)); }
  std::vector<int16_t> Recording() { return output.device.Recording(); }

  // The order of declaration matters: archive is built from dir and output from clock, so both
  // come earlier. The channel comes last and is therefore destroyed first, before the output whose
  // manager it was given.
  testsupport::TempDir dir;
  platform::VirtualClock clock{1000};
  EngineClockScope clockScope{clock};
  CTaskManager tasks;
  CHookList hooks;
  CGameErrorLog log;
  std::vector<std::string> errors;
  SoundArchive archive;
  SoundOutput output;
  CSoundProcess channel;
};

// The expected volumes can be worked out as the distance left above -10000. The category counts in
// full, category + 10000; each other factor leaves 100 + v / 100 percent, and every division
// truncates. For -3333, -1250, -7777, -10: 8750 * 67 / 100 = 5862, then 5862 * 23 / 100 = 1348,
// then 100 % of that, so the volume is 1348 - 10000 = -8652.
TEST(SoundProcessTest, TheFourFactorsMultiplyInTruncatingIntegerArithmetic) {
  struct Case {
    int32_t master, category, fade, script, volume;
  } cases[] = {
      {0, 0, 0, 0, 0},
      {-10000, 0, 0, 0, -10000},
      {0, -10000, 0, 0, -10000},
      {0, 0, -10000, 0, -10000},
      {0, 0, 0, -10000, -10000},
      {-5000, 0, 0, 0, -5000},
      {-5000, -5000, 0, 0, -7500},
      {-2000, -2000, -2000, -2000, -5904},
      // -50 is 0 % of the way down, -9999 leaves 1 %.
      {-50, -1, 0, 0, -1},
      {-9999, 0, 0, 0, -9900},
      {-3333, -1250, -7777, -10, -8652},
      {0, -2000, -5000, -1250, -6480},
  };
  Rig rig;
  rig.LoadTone();
  // One rig serves all rows, so each row sets all four factors and nothing carries over from the
  // row before. No frame runs in between: the setters themselves have to pass the new volume to
  // the buffer.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.master << " " << c.category << " " << c.fade << " " << c.script);
    EXPECT_EQ(CSoundProcess::CombinedVolume(c.master, c.category, c.fade, c.script), c.volume);
    rig.channel.SetFadeVolume(c.fade);
    rig.channel.SetMasterVolume(c.master);
    rig.channel.SetCategoryVolume(c.category);
    rig.channel.SetScriptVolume(c.script);
    EXPECT_EQ(rig.channel.Buffer().GetVolume(), c.volume);
    // BaseVolume covers master and category alone, so it must equal the combination with fade and
    // script at 0.
    EXPECT_EQ(rig.channel.BaseVolume(), CSoundProcess::CombinedVolume(c.master, c.category, 0, 0));
  }
  // Each factor is held to its range.
  rig.channel.SetScriptVolume(-20000);
  EXPECT_EQ(rig.channel.ScriptVolume(), -10000);
  rig.channel.SetMasterVolume(500);
  EXPECT_EQ(rig.channel.MasterVolume(), 0);
  rig.channel.SetPan(-12000);
  EXPECT_EQ(rig.channel.Pan(), -10000);
}

// A duration of 0 leaves no line to interpolate along, so the first update has to go straight to
// the end. The category of -2000 makes the final buffer volume differ from both silence and full
// volume.
TEST(SoundProcessTest, AFadeInFromSilenceOverZeroMsCompletesInTheFirstUpdate) {
  Rig rig;
  rig.LoadTone();
  rig.channel.SetCategoryVolume(-2000);
  ASSERT_TRUE(rig.channel.Play(0));
  ASSERT_TRUE(rig.channel.FadeIn(0, 1));
  // FadeIn itself sets the buffer to silence, before any update, so the sound just started is not
  // heard at full volume until the next frame.
  EXPECT_EQ(rig.channel.Buffer().GetVolume(), -10000);
  EXPECT_TRUE(rig.TaskLinked());
  EXPECT_EQ(rig.channel.m_description, "CSoundProcess::" + sjis(u8"【♪】") + "tone.wav");
  rig.Frame();
  EXPECT_FALSE(rig.channel.IsFadingIn());
  EXPECT_EQ(rig.channel.FadeVolume(), 0);
  EXPECT_EQ(rig.channel.Buffer().GetVolume(), -2000);
  EXPECT_FALSE(rig.TaskLinked());
}

TEST(SoundProcessTest, FadesAreStraightLinesFromTheirStartVolume) {
  Rig rig;
  rig.LoadTone();
  ASSERT_TRUE(rig.channel.Play(1));
  ASSERT_TRUE(rig.channel.FadeIn(1000, 1));
  // Each update sees the time since the start: 0, 100, ... ms.
  for (int step = 0; step < 10; ++step) {
    rig.Frame(100);
    EXPECT_EQ(rig.channel.FadeVolume(), -10000 + 1000 * step) << step;
  }
  // The eleventh frame is the first to see the full 1000 ms. It sets the end value and also takes
  // the task off the list.
  rig.Frame(100);
  EXPECT_EQ(rig.channel.FadeVolume(), 0);
  EXPECT_FALSE(rig.TaskLinked());
  // From -4000 (not from the base) down to silence; the sound keeps playing.
  rig.channel.SetFadeVolume(-4000);
  // The 6000 left to silence are spread over 400 ms. The three frames see 0, 200 and 400 ms, and
  // the middle one gives -4000 - 6000 * 200 / 400 = -7000.
  ASSERT_TRUE(rig.channel.FadeOut(400, 0));
  rig.Frame(200);
  EXPECT_EQ(rig.channel.FadeVolume(), -4000);
  rig.Frame(200);
  EXPECT_EQ(rig.channel.FadeVolume(), -7000);
  rig.Frame(200);
  EXPECT_EQ(rig.channel.FadeVolume(), -10000);
  EXPECT_EQ(rig.channel.IsPlaying(), 1);
  EXPECT_FALSE(rig.TaskLinked());
}

// The "stop" at the end of this fade is a pause: the channel reports paused, not playing, and
// keeps its position. The fade factor returns to 0 at the same time, since a factor left at -10000
// would make the resumed sound silent.
TEST(SoundProcessTest, FadeOutAndStopLeavesThePausedChannelAtTheFullFadeFactor) {
  Rig rig;
  rig.LoadTone();
  ASSERT_TRUE(rig.channel.Play(1));
  ASSERT_TRUE(rig.channel.FadeOutAndStop(300, 1));
  rig.RunFor(400);
  EXPECT_EQ(rig.channel.IsPaused(), 1);
  EXPECT_EQ(rig.channel.IsPlaying(), 0);
  EXPECT_EQ(rig.channel.Playing(), 0);
  EXPECT_EQ(rig.channel.FadeVolume(), 0);
  EXPECT_FALSE(rig.channel.IsFadingOut());
  EXPECT_FALSE(rig.TaskLinked());
  // The first run took 429 ms and this one adds 330. The window from 450 to 650 ms thus lies
  // wholly after the 300 ms fade and before the resume at 759 ms.
  rig.RunFor(300);
  EXPECT_EQ(Level(rig.Recording(), 450, 200), 0);
  // A resume continues where it stopped, at the full fade factor.
  rig.channel.TogglePause();
  // Writes the current factors to the buffer, so that the volume read below is the one after the
  // fade factor's return to 0.
  rig.channel.ApplyVolume();
  EXPECT_EQ(rig.channel.IsPlaying(), 1);
  EXPECT_EQ(rig.channel.Buffer().GetVolume(), 0);
  rig.RunFor(300);
  EXPECT_NEAR(Level(rig.Recording(), 800, 200), ExpectedLevel(kTone, 0), 60);
}

// A slide moves the script factor, not the fade factor, and leaves it at the target. Its arguments
// are the duration and then the target volume.
TEST(SoundProcessTest, ASlideFromMinus2000ToMinus6000PassesMinus4000AtHalfTimeAndEndsExactly) {
  Rig rig;
  rig.LoadTone();
  rig.channel.SetScriptVolume(-2000);
  ASSERT_TRUE(rig.channel.SlideVolume(1000, -6000));
  EXPECT_TRUE(rig.channel.IsSliding());
  // Six frames, the last of which sees 500 ms: -2000 - 4000 * 500 / 1000 = -4000. The four that
  // follow reach 900 ms and -5600, and the eleventh lands on -6000.
  for (int step = 0; step <= 5; ++step) rig.Frame(100);
  EXPECT_EQ(rig.channel.ScriptVolume(), -4000);
  for (int step = 0; step < 4; ++step) rig.Frame(100);
  EXPECT_EQ(rig.channel.ScriptVolume(), -5600);
  rig.Frame(100);
  EXPECT_EQ(rig.channel.ScriptVolume(), -6000);
  EXPECT_EQ(rig.channel.Buffer().GetVolume(), -6000);
  EXPECT_FALSE(rig.channel.IsSliding());
  EXPECT_FALSE(rig.TaskLinked());
}

// Fade and slide share the channel's one task, so the end of the shorter one must not unlink it.
// After three frames the updates have seen 200 ms: the 100 ms fade is over, the slide is not.
// Eight more bring the elapsed time to exactly 1000 ms.
TEST(SoundProcessTest, AFadeThatEndsLeavesASlideRunning) {
  Rig rig;
  rig.LoadTone();
  ASSERT_TRUE(rig.channel.SlideVolume(1000, -6000));
  ASSERT_TRUE(rig.channel.FadeIn(100, 1));
  rig.RunFor(300, 100);
  EXPECT_FALSE(rig.channel.IsFadingIn());
  EXPECT_TRUE(rig.channel.IsSliding());
  EXPECT_TRUE(rig.TaskLinked());
  rig.RunFor(800, 100);
  EXPECT_EQ(rig.channel.ScriptVolume(), -6000);
  EXPECT_FALSE(rig.TaskLinked());
}

TEST(SoundProcessTest, AFadeStartedInTheFrameTheChannelWasClearedRuns) {
  Rig rig;
  rig.LoadTone();
  ASSERT_TRUE(rig.channel.FadeIn(1000, 1));
  ASSERT_TRUE(rig.channel.SlideVolume(1000, -5000));
  rig.Frame();
  // Cleared (the task ends) and faded in again before the next pass: the task stays linked, and the slide
  // of the old sound is gone.
  rig.channel.Clear();
  rig.LoadTone();
  ASSERT_TRUE(rig.channel.Play(0));
  ASSERT_TRUE(rig.channel.FadeIn(200, 1));
  // The three updates see 0, 100 and 200 ms, so the fade ends in the last one. If the end of the
  // task asked for by Clear still took effect, no update would run and the fade factor would not
  // reach 0.
  rig.RunFor(300, 100);
  EXPECT_EQ(rig.channel.FadeVolume(), 0);
  EXPECT_EQ(rig.channel.ScriptVolume(), 0);
  EXPECT_FALSE(rig.channel.IsSliding());
}

TEST(SoundProcessTest, PlayPauseAndStop) {
  Rig rig;
  rig.LoadTone();
  ASSERT_TRUE(rig.channel.Play(0));
  EXPECT_EQ(rig.channel.IsPlaying(), 1);
  EXPECT_EQ(rig.channel.IsLooping(), 0);
  rig.RunFor(200);
  // A factor other than 0 is set first so that its reset by Pause can be seen. The same is done
  // before Stop below.
  rig.channel.SetFadeVolume(-3000);
  rig.channel.Pause();
  EXPECT_EQ(rig.channel.IsPaused(), 1);
  EXPECT_EQ(rig.channel.Playing(), 0);
  EXPECT_EQ(rig.channel.FadeVolume(), 0);
  rig.channel.TogglePause();
  EXPECT_EQ(rig.channel.IsPlaying(), 1);
  EXPECT_EQ(rig.channel.Playing(), 1);
  rig.channel.TogglePause();
  EXPECT_EQ(rig.channel.IsPaused(), 1);
  rig.channel.SetFadeVolume(-3000);
  // Called while the channel is paused: Stop has to clear the paused state too, not just end
  // playback.
  rig.channel.Stop();
  EXPECT_EQ(rig.channel.IsPlaying(), 0);
  EXPECT_EQ(rig.channel.IsPaused(), 0);
  EXPECT_EQ(rig.channel.FadeVolume(), 0);
  // Stopped is rewound: a replay starts from the beginning and the looping flag comes from SetLoop.
  rig.channel.SetLoop(1);
  ASSERT_TRUE(rig.channel.Replay());
  EXPECT_EQ(rig.channel.IsLooping(), 1);
  EXPECT_EQ(rig.channel.Buffer().GetPlayTime(), 0u);
  // Clear also forgets the loop flag and the file name, so the next sound loaded does not inherit
  // them.
  rig.channel.Clear();
  EXPECT_FALSE(rig.channel.IsLoaded());
  EXPECT_EQ(rig.channel.LoopFlag(), 0);
  EXPECT_TRUE(rig.channel.FileName().empty());
}

TEST(SoundProcessTest, AnEmptyChannelDoesNothingAndAFileThatCannotBeLoadedLeavesItSilent) {
  // broken.wav is in the archive but has no RIFF header, so it fails when it is decoded;
  // missing.wav further down fails when it is looked up.
  Rig rig({{"tone.wav", ToneWave(300, 440, kTone)}, {"broken.wav", Bytes(100, 'x')}});
  EXPECT_FALSE(rig.channel.Play(0));
  EXPECT_FALSE(rig.channel.PlayFromLoopPosition(100));
  EXPECT_FALSE(rig.channel.FadeIn(100, 1));
  EXPECT_FALSE(rig.channel.FadeOut(100, 1));
  EXPECT_FALSE(rig.channel.FadeOutAndStop(100, 1));
  EXPECT_FALSE(rig.channel.SlideVolume(100, -100));
  EXPECT_EQ(rig.channel.IsPlaying(), 0);
  EXPECT_FALSE(rig.TaskLinked());
  // These calls return nothing to check. They only have to get through without a sound buffer
  // behind the channel.
  rig.channel.Pause();
  rig.channel.TogglePause();
  rig.channel.Stop();
  rig.channel.ReleaseSound();

  // A good sound is loaded first, so that IsLoaded turning false shows that a failed load also
  // drops the sound held before.
  rig.LoadTone();
  EXPECT_FALSE(rig.channel.Load("missing.wav", kSoundKindStatic));
  EXPECT_FALSE(rig.channel.IsLoaded());
  // Exactly one message: the refused calls on the empty channel logged nothing, only the failed
  // load did.
  ASSERT_EQ(rig.errors.size(), 1u);
  EXPECT_NE(rig.errors[0].find("missing.wav"), std::string::npos);
  EXPECT_FALSE(rig.channel.Load("broken.wav", kSoundKindStatic));
  EXPECT_FALSE(rig.channel.Play(0));
  EXPECT_FALSE(rig.channel.Load("broken.wav", kSoundKindStream));
}

// The piece lasts one second. The window from 3200 to 3800 ms therefore lies in the fourth pass
// when looping, and well past the end when not.
TEST(SoundProcessTest, MusicLoopsAcrossItsEndAndStopsWithoutTheLoop) {
  for (int loop : {1, 0}) {
    SCOPED_TRACE(loop);
    // A new rig for each pass, so that each recording starts empty.
    Rig rig({{"music.ogg", ToneOgg(1000, 330, kTone)}});
    ASSERT_TRUE(rig.channel.LoadStream("music.ogg"));
    ASSERT_TRUE(rig.channel.Play(loop));
    rig.RunFor(4000);
    const auto recording = rig.Recording();
    // Vorbis is lossy, so the level gets a wider margin here than the 60 used for the uncompressed
    // tone.
    EXPECT_NEAR(Level(recording, 200, 600), ExpectedLevel(kTone, 0), 300);
    EXPECT_NEAR(Level(recording, 3200, 600), loop ? ExpectedLevel(kTone, 0) : 0, 300);
    EXPECT_EQ(rig.channel.IsPlaying(), loop);
  }
}

TEST(SoundProcessTest, ALoopPositionRepeatsOnlyThePartAfterIt) {
  // A loud introduction of one second, then a quiet part that repeats.
  const double intro = 12000, body = 3000;
  const Bytes music =
      soundfixtures::OggVorbis(Joined(PlainTone(1000, 440, intro), PlainTone(1000, 660, body)), 2, 44100, 0.5f);
  for (bool withPosition : {true, false}) {
    SCOPED_TRACE(withPosition);
    Rig rig({{"music.ogg", music}});
    ASSERT_TRUE(rig.channel.LoadStream("music.ogg"));
    // Set before Play, so it applies from the first pass on.
    if (withPosition) rig.channel.SetLoopPosition(1, 1000);
    ASSERT_TRUE(rig.channel.Play(1));
    EXPECT_EQ(rig.channel.IsLooping(), 1);
    rig.RunFor(5000);
    const auto recording = rig.Recording();
    EXPECT_NEAR(Level(recording, 200, 600), ExpectedLevel(intro, 0), 500);
    EXPECT_NEAR(Level(recording, 1200, 600), ExpectedLevel(body, 0), 200);
    // The third and fourth seconds: the quiet part again with the loop position, the whole piece without.
    EXPECT_NEAR(Level(recording, 2200, 600), ExpectedLevel(withPosition ? body : intro, 0), 500);
    // The fourth second is the quiet part either way. It is the third and the fifth that tell the
    // two cases apart.
    EXPECT_NEAR(Level(recording, 3200, 600), ExpectedLevel(body, 0), 200);
    EXPECT_NEAR(Level(recording, 4200, 600), ExpectedLevel(withPosition ? body : intro, 0), 500);
  }
}

// Four stretches of ten 33 ms frames each: audible until 330 ms, muted until 660, globally muted
// until 990, then audible again. Each window measured at the end lies inside the stretches it
// checks. Panned fully to -10000, output channel 0 keeps the whole level and channel 1 is silent.
TEST(SoundProcessTest, PanAndMuteReachTheMix) {
  Rig rig;
  rig.LoadTone();
  rig.channel.SetPan(-10000);
  ASSERT_TRUE(rig.channel.Play(1));
  rig.RunFor(300);
  rig.channel.SetMute(1);
  EXPECT_FALSE(rig.channel.IsAudible());
  rig.RunFor(300);
  rig.channel.SetMute(0);
  // The two mutes are separate flags. The channel's own is already off here, so the silence of
  // this stretch comes from the global one alone.
  rig.channel.SetGlobalMute(1);
  rig.RunFor(300);
  rig.channel.SetGlobalMute(0);
  EXPECT_TRUE(rig.channel.IsAudible());
  rig.RunFor(300);
  const auto recording = rig.Recording();
  EXPECT_NEAR(Level(recording, 50, 200, 0), ExpectedLevel(kTone, 0), 60);
  EXPECT_EQ(Level(recording, 50, 200, 1), 0);
  EXPECT_EQ(Level(recording, 350, 200, 0), 0);
  EXPECT_EQ(Level(recording, 650, 200, 0), 0);
  EXPECT_NEAR(Level(recording, 1050, 200, 0), ExpectedLevel(kTone, 0), 60);
}

// Levels outside the range are held to its ends: level 12 gives the same 0 as level 11, and -3 the
// same -10000 as level 0.
TEST(ChannelVolumesTest, LevelsAndCategoriesOfTheOptions) {
  const int32_t table[] = {-10000, -5000, -4000, -3000, -2000, -1500, -1250, -1000, -750, -500, -250, 0, 0};
  for (int level = 0; level < 13; ++level) EXPECT_EQ(CategoryVolumeOfLevel(level), table[level]) << level;
  EXPECT_EQ(CategoryVolumeOfLevel(-3), -10000);
  EXPECT_EQ(MasterVolumeOfLevel(9), 0);
  EXPECT_EQ(MasterVolumeOfLevel(0), -10000);
  // The master scale is linear over nine steps and truncates: (4 - 9) * 10000 / 9 = -5555.
  EXPECT_EQ(MasterVolumeOfLevel(4), -5555);
  EXPECT_EQ(MasterVolumeOfLevel(12), 0);
  // Multiplied by 10000 in 32 bits, a level this low would overflow; the result expected is that
  // of level 0.
  EXPECT_EQ(MasterVolumeOfLevel(-2000000000), -10000);

  // Channels 0 and 1 take the music settings, 2 and 3 the effects, 4 to 35 the voices 0 to 31, and
  // 36 and 37 the plain voice level. A voice's own level scales the common one before the table is
  // read: voice level 3 at 6 of 9 gives 3 * 6 / 9 = 2, and level 2 is -4000.
  struct Case {
    const char* what;
    // A plain function pointer is enough because none of the lambdas captures anything.
    void (*edit)(SoundVolumeSettings&);
    int channel;
    int32_t volume;
    bool mute;
  } cases[] = {
      {"music", [](SoundVolumeSettings&) {}, 0, -2000, false},
      {"effect", [](SoundVolumeSettings&) {}, 3, -2000, false},
      {"voice 0 at 6 of 9", [](SoundVolumeSettings&) {}, 4, -1250, false},
      {"voice 31 at 6 of 9", [](SoundVolumeSettings&) {}, 35, -1250, false},
      {"voices 32 and 33 at the voice level", [](SoundVolumeSettings&) {}, 36, -500, false},
      {"", [](SoundVolumeSettings&) {}, 37, -500, false},
      {"voice level 3 scales", [](SoundVolumeSettings& s) { s.voiceLevel = 3; }, 5, -4000, false},
      {"every voice off", [](SoundVolumeSettings& s) { s.voicesMuted = 1; }, 4, -500, true},
      {"", [](SoundVolumeSettings& s) { s.voicesMuted = 1; }, 37, -500, true},
      {"one voice off", [](SoundVolumeSettings& s) { s.voiceMutes[1] = 1; }, 5, -1250, true},
      {"", [](SoundVolumeSettings& s) { s.voiceMutes[1] = 1; }, 4, -1250, false},
      {"music muted", [](SoundVolumeSettings& s) { s.musicMuted = 1; }, 1, -2000, true},
      {"effects muted", [](SoundVolumeSettings& s) { s.effectsMuted = 1; }, 2, -2000, true},
      {"music at 11", [](SoundVolumeSettings& s) { s.musicLevel = 11; }, 0, 0, false},
      {"music lowered for a voice", [](SoundVolumeSettings& s) { s.lowerMusicDuringVoice = s.voiceMarkedPlaying = 1; },
       0, -2400, false},
      {"", [](SoundVolumeSettings& s) { s.lowerMusicDuringVoice = s.voiceMarkedPlaying = 1; }, 2, -2000, false},
      {"the option alone lowers nothing", [](SoundVolumeSettings& s) { s.lowerMusicDuringVoice = 1; }, 0, -2000, false},
      {"lowered from full",
       [](SoundVolumeSettings& s) { s.musicLevel = 11, s.lowerMusicDuringVoice = s.voiceMarkedPlaying = 1; }, 0, -500,
       false},
  };
  // Lowering music for a voice takes 5 % off what is left above silence: from -2000, 8000 * 95 /
  // 100 = 7600 gives -2400, and from 0 it gives -500. It needs both the option and a voice marked
  // as playing. A mute is reported beside the volume and does not change it.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.what << " channel " << c.channel);
    SoundVolumeSettings settings;
    c.edit(settings);
    const ChannelCategory category = CategoryOfChannel(c.channel, settings);
    EXPECT_EQ(category.volume, c.volume);
    EXPECT_EQ(category.mute, c.mute);
  }
}

TEST(ChannelVolumesTest, OptionsOnScriptAndSystemChannels) {
  Rig rig;
  rig.LoadTone();
  SoundVolumeSettings settings;
  settings.masterLevel = 6;
  settings.muteAll = 1;
  // Master level 6 gives (6 - 9) * 10000 / 9 = -3333. The option that mutes everything goes to the
  // global mute and leaves the channel's own mute at 0, yet the buffer is muted, since either flag
  // is enough.
  ApplyScriptChannelOptions(rig.channel, 2, settings, false, false);
  EXPECT_EQ(rig.channel.MasterVolume(), -3333);
  EXPECT_EQ(rig.channel.CategoryVolume(), -2000);
  EXPECT_EQ(rig.channel.GlobalMute(), 1);
  EXPECT_EQ(rig.channel.Mute(), 0);
  EXPECT_EQ(rig.channel.Buffer().IsMuted(), 1);
  settings.muteAll = 0;
  ApplyScriptChannelOptions(rig.channel, 2, settings, false, true);
  EXPECT_EQ(rig.channel.Mute(), 1);
  ApplyScriptChannelOptions(rig.channel, 2, settings, true, false);
  EXPECT_EQ(rig.channel.Mute(), 1);
  // Each of the last two arguments mutes the channel by itself. With both false the mute is lifted
  // again: it is set anew on each call, not accumulated.
  ApplyScriptChannelOptions(rig.channel, 2, settings, false, false);
  EXPECT_EQ(rig.channel.Buffer().IsMuted(), 0);
  EXPECT_EQ(rig.channel.Buffer().GetVolume(), CSoundProcess::CombinedVolume(-3333, -2000, 0, 0));

  // A system channel takes the category and the mute, never the master volume or the global mute.
  CSoundProcess system;
  system.SetManager(&rig.output.manager);
  ASSERT_TRUE(system.Load("tone.wav", kSoundKindStatic));
  // Switched on again, with the master level still at 6, so that the 0 found in both checks below
  // shows the settings were passed over and not merely at their defaults.
  settings.muteAll = 1;
  ApplySystemChannelOptions(system, 0, settings, false);
  EXPECT_EQ(system.MasterVolume(), 0);
  EXPECT_EQ(system.GlobalMute(), 0);
  EXPECT_EQ(system.CategoryVolume(), -2000);
  ApplySystemChannelOptions(system, 0, settings, true);
  EXPECT_EQ(system.Mute(), 1);
}

}  // namespace
