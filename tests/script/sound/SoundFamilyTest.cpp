// The sound commands on the script channels, played on the virtual clock with the headless device: the
// aliases and their overrun messages, the skip-mode rule, pause and resume, volumes, looping music, the
// voice services of the interpreter, the options and panic mode, and the channel records of a save.
#include <gtest/gtest.h>

#include <cstring>

#include "script/GameShell.h"
#include "script/ScriptTestUtil.h"
#include "script/sound/SoundFamily.h"
#include "sound/ChannelFixtures.h"

using namespace scripttest;
using namespace channelfixtures;

namespace {

// Each test builds a SoundWorld, lets the first frame run a short script, then sends further tags
// with Do and advances the clock with Frame or RunFor. Results are checked on two sides that can
// differ: the ChannelRecord, which holds what the script asked for and is what a save writes, and
// the CSoundProcess, which holds what the sound output is doing. A few tests also measure the
// level of the recorded output or compare saved bytes. Anything that must influence the script's
// opening commands, such as skip mode, volumes or a callback, has to be set before Start.
constexpr double kTone = 8000;

// The lengths in milliseconds matter to the timing of the tests: the 300 ms sounds end within a
// RunFor(500), while long.wav at 3000 ms is still playing when a test pauses, fades or stops it.
std::map<std::string, Bytes> SampleSounds() {
  return {{"m.ogg", ToneOgg(1000, 330, kTone)},
          {"s.wav", ToneWave(300, 880, kTone)},
          {"v.wav", ToneWave(300, 550, kTone)},
          {"long.wav", ToneWave(3000, 440, kTone)}};
}

// A game over a script and the sample sounds, with the sound output on the game's clock.
struct SoundWorld {
  // The members are initialised in their declaration order: the archive needs the data folder of
  // world and the output needs its clock, so world must stay declared first.
  explicit SoundWorld(std::string_view script = "\r\n", std::map<std::string, Bytes> sounds = SampleSounds())
      : world({{"main.txt", S(script)}}), archive(world.data.path(), sounds), output(world.clock) {
    Family().SetSoundManager(&output.manager);
  }
  CSoundFamily& Family() { return world.game.Get<CSoundFamily>(); }
  const ChannelRecord& Record(int n) { return Family().State().channels[n]; }
  CSoundProcess& Channel(int n) { return Family().Channel(n); }
  // Starts the story and runs its first frame.
  void Start() {
    world.Start();
    Frame();
  }
  // Runs one tag at once, outside the script and without a frame, so its effect on the record can
  // be checked before any time passes.
  void Do(std::string_view tag) { world.game.Dispatch(S(tag)); }
  // Due sound timers run before the game's frame, so fades, slides and ended sounds are already up
  // to date when the script and the voice services look at them.
  void Frame() {
    output.manager.RunDueTimers();
    world.Frame();
  }
  // Rounds up to whole frames of 33 ms: RunFor(300) runs ten frames, for t = 0 to 297, and so
  // covers 330 ms. Checks after it need a margin of at least one frame.
  void RunFor(uint32_t ms) {
    for (uint32_t t = 0; t < ms; t += 33) Frame();
  }

  World world;
  SoundArchive archive;
  SoundOutput output;
};

TEST(SoundFamilyTest, TheAliasesPlayOnTheirChannelsAndRefuseOtherNumbers) {
  // The aliases map to one row of 38 channels: Bgm 0 and 1 are channels 0 and 1, Se 0 and 1 are 2
  // and 3, and Voice 0 to 33 are 4 to 37. Unchecked, Bgm 2 would land on the effect channel 2 and
  // Voice 34 on 38, past the end.
  SoundWorld w(
      "<Voice 0, v.wav>\r\n<Se 1, s.wav>\r\n<Bgm 1, m.ogg>\r\n"
      "<Voice 34, v.wav>\r\n<Bgm 2, m.ogg>\r\n<Se -1, s.wav>\r\n<Voice -1, v.wav>\r\n<Se 2, s.wav>\r\n"
      "<SoundPlay 38, s.wav>\r\n<SoundPlay -1, s.wav>\r\n\r\n");
  w.Start();
  EXPECT_EQ(w.Channel(4).IsPlaying(), 1);
  EXPECT_STREQ(w.Record(4).fileName, "v.wav");
  EXPECT_EQ(w.Channel(3).IsPlaying(), 1);
  EXPECT_EQ(w.Channel(1).IsPlaying(), 1);
  EXPECT_EQ(w.Channel(1).Buffer().Kind(), kSoundKindStream);
  EXPECT_EQ(w.Channel(3).Buffer().Kind(), kSoundKindStatic);
  // Nothing else was touched by the refused tags.
  for (int n : {0, 2, 5, 37}) EXPECT_FALSE(w.Channel(n).IsLoaded()) << n;
  // The whole list is compared, so it also shows that SoundPlay with 38 or -1 is refused without
  // an error line, unlike the aliases.
  EXPECT_EQ(w.world.logs.errors, (std::vector<std::string>{
                                     U8(u8"main.txt:4: [×] Voiceのチャンネルオーバーです [<Voice 34, v.wav>]"),
                                     U8(u8"main.txt:5: [×] Bgmのチャンネルオーバーです [<Bgm 2, m.ogg>]"),
                                     U8(u8"main.txt:6: [×] Seのチャンネルオーバーです [<Se -1, s.wav>]"),
                                     U8(u8"main.txt:7: [×] Voiceのチャンネルオーバーです [<Voice -1, v.wav>]"),
                                     U8(u8"main.txt:8: [×] Seのチャンネルオーバーです [<Se 2, s.wav>]"),
                                 }));
}

TEST(SoundFamilyTest, SkipModeLoadsEffectsAndVoicesWithoutStartingThemWhileMusicStarts) {
  SoundWorld w("<Se 0, s.wav>\r\n<Voice 3, v.wav>\r\n<Bgm 0, m.ogg>\r\n<SoundRun 2, Play>\r\n\r\n");
  // Set before Start because the first frame already runs the sound commands.
  w.world.game.EditState().skipOn = 1;
  w.Start();
  // Channel 2 is Se 0 and channel 7 is Voice 3 (4 + 3). Their records say playing although nothing
  // sounds: the record keeps the script's request, and even the explicit SoundRun Play on channel
  // 2 does not start it while skipping.
  for (int n : {2, 7}) {
    EXPECT_TRUE(w.Channel(n).IsLoaded()) << n;
    EXPECT_EQ(w.Channel(n).IsPlaying(), 0) << n;
    EXPECT_EQ(w.Record(n).playing, 1) << n;
  }
  EXPECT_EQ(w.Channel(0).IsPlaying(), 1);
  // SysSoundPlay does not skip.
  w.Do("<SysSoundPlay m.ogg, OFF, 0>");
  EXPECT_EQ(w.Family().SystemChannel(CSoundFamily::kSysSoundChannel).IsPlaying(), 1);
  EXPECT_EQ(w.Family().SystemChannel(CSoundFamily::kSysSoundChannel).Buffer().Kind(), kSoundKindStream);
}

TEST(SoundFamilyTest, SoundRunPauseTwicePausesAndResumes) {
  SoundWorld w("<Bgm 0, m.ogg>\r\n\r\n");
  w.Start();
  w.RunFor(300);
  // Pause is a toggle and its keyword ignores case. In the record, playing and paused exclude each
  // other here: pausing clears playing, and the second Pause swaps them back.
  w.Do("<SoundRun 0, Pause>");
  EXPECT_EQ(w.Channel(0).IsPaused(), 1);
  EXPECT_EQ(w.Record(0).paused, 1);
  EXPECT_EQ(w.Record(0).playing, 0);
  w.RunFor(300);
  w.Do("<SoundRun 0, pause>");
  EXPECT_EQ(w.Channel(0).IsPlaying(), 1);
  EXPECT_EQ(w.Record(0).paused, 0);
  EXPECT_EQ(w.Record(0).playing, 1);
}

TEST(SoundFamilyTest, AStopWithoutFadeResumesWhereItStoppedAndAFadingStopEndsPaused) {
  SoundWorld w("<Se 0, long.wav>\r\n\r\n");
  w.Start();
  w.RunFor(500);
  w.Do("<SoundRun 2, Stop>");
  EXPECT_EQ(w.Record(2).playing, 0);
  EXPECT_EQ(w.Record(2).paused, 0);
  // Half a second passes between this reading and the next Play, so equal play times show that the
  // position stood still during the stop and that Play did not rewind.
  const uint32_t stoppedAt = w.Channel(2).Buffer().GetPlayTime();
  w.RunFor(500);
  w.Do("<SoundRun 2, Play>");
  EXPECT_EQ(w.Channel(2).IsPlaying(), 1);
  EXPECT_EQ(w.Channel(2).Buffer().GetPlayTime(), stoppedAt);
  EXPECT_EQ(w.Record(2).playing, 1);

  // The faded-out mark is set as soon as the command runs, not when the 300 ms are over.
  w.Do("<SoundRun 2, Stop, ON, 300>");
  EXPECT_EQ(w.Record(2).fadedOut, 1);
  w.RunFor(400);
  EXPECT_EQ(w.Channel(2).IsPaused(), 1);
  // The fade attenuation is back at 0 once the channel has paused, so the paused state, not the
  // volume, is what keeps it silent.
  EXPECT_EQ(w.Channel(2).FadeVolume(), 0);
  // A fading play starts from silence and clears the faded-out mark.
  w.Do("<SoundRun 2, Play, ON, 200>");
  EXPECT_EQ(w.Record(2).fadedOut, 0);
  EXPECT_EQ(w.Channel(2).IsPlaying(), 1);
  w.RunFor(300);
  // Equal to the base volume means that no fade attenuation is left: the 200 ms fade has finished
  // within the 330 ms run.
  EXPECT_EQ(w.Channel(2).Buffer().GetVolume(), w.Channel(2).BaseVolume());
}

TEST(SoundFamilyTest, VolumePanMuteLoopAndFadeKeepTheirRecord) {
  SoundWorld w("<Bgm 0, m.ogg>\r\n<Se 0, long.wav>\r\n\r\n");
  w.Start();
  // Volumes below -10000 are clamped, in the record and in the channel alike.
  w.Do("<SoundVolume 0, -20000>");
  EXPECT_EQ(w.Record(0).volume, -10000);
  EXPECT_EQ(w.Channel(0).ScriptVolume(), -10000);
  w.Do("<SoundVolume 0, -3000, 300>");
  // With a duration, the record takes the target at once while the channel slides towards it, so a
  // save made during the slide would hold -3000.
  EXPECT_EQ(w.Record(0).volume, -3000);
  EXPECT_TRUE(w.Channel(0).IsSliding());
  w.RunFor(400);
  EXPECT_EQ(w.Channel(0).ScriptVolume(), -3000);

  struct Case {
    const char* tag;
    // A pointer to member lets one loop check a different record field for each tag.
    int32_t ChannelRecord::*field;
    int32_t value;
  } cases[] = {
      {"<SoundDir 2, Left>", &ChannelRecord::pan, -10000},
      {"<SoundDir 2, right>", &ChannelRecord::pan, 10000},
      {"<SoundDir 2, Centre>", &ChannelRecord::pan, 0},
      {"<SoundMute 2, ON>", &ChannelRecord::muted, 1},
      {"<SoundMute 2, OFF>", &ChannelRecord::muted, 0},
      {"<SoundLoop 2, ON>", &ChannelRecord::loop, 1},
      {"<SoundLoop 2, off>", &ChannelRecord::loop, 0},
      {"<SoundLoopPos 2, 1500>", &ChannelRecord::loopPosition, 1500},
      {"<SoundLoopPos 2, 0>", &ChannelRecord::loopPosition, 0},
      {"<SoundFade 2, Out, 100>", &ChannelRecord::fadedOut, 1},
      {"<SoundFade 2, In, 100>", &ChannelRecord::fadedOut, 0},
  };
  // The cases share one channel and run in order without a frame between them. Each setting is
  // switched on before it is switched off, so an expected 0 cannot pass merely because it was the
  // starting value.
  for (const Case& c : cases) {
    w.Do(c.tag);
    EXPECT_EQ(w.Record(2).*c.field, c.value) << c.tag;
  }
  w.Do("<SoundDir 2, Left>");
  EXPECT_EQ(w.Channel(2).Pan(), -10000);
  w.Do("<SoundMute 2, ON>");
  EXPECT_FALSE(w.Channel(2).IsAudible());
  w.Do("<SoundLoopPos 2, 700>");
  EXPECT_EQ(w.Channel(2).LoopPositionFlag(), 1);
  EXPECT_EQ(w.Channel(2).LoopPosition(), 700u);
  w.Do("<SoundFade 2, Out, 100>");
  EXPECT_TRUE(w.Channel(2).IsFadingOut());
  w.RunFor(200);
  // Faded out, the effect goes on at silence.
  EXPECT_EQ(w.Channel(2).IsPlaying(), 1);
  // SoundFade Out holds the attenuation at -10000 and keeps the sound running, whereas a fading
  // SoundRun Stop pauses the channel and returns the attenuation to 0.
  EXPECT_EQ(w.Channel(2).FadeVolume(), -10000);
}

TEST(SoundFamilyTest, LoadingAChannelStartsItsRecordAfreshButForTheLoop) {
  SoundWorld w(
      "<Se 0, long.wav>\r\n<SoundDir 2, Left>\r\n<SoundVolume 2, -500>\r\n<SoundMute 2, ON>\r\n"
      "<SoundLoopPos 2, 300>\r\n<SoundLoop 2, ON>\r\n<SoundLoad 2, s.wav>\r\n\r\n");
  w.Start();
  // Every setting was changed from its default before SoundLoad ran, so the zeroes below come from
  // the load. Loop is the exception and survives it, which lets a script set the loop before it
  // loads the file.
  const ChannelRecord& r = w.Record(2);
  EXPECT_STREQ(r.fileName, "s.wav");
  EXPECT_EQ(r.playing, 0);
  EXPECT_EQ(r.pan, 0);
  EXPECT_EQ(r.volume, 0);
  EXPECT_EQ(r.muted, 0);
  EXPECT_EQ(r.loopPosition, 0);
  EXPECT_EQ(r.loop, 1);
  CSoundProcess& channel = w.Channel(2);
  EXPECT_EQ(channel.IsPlaying(), 0);
  EXPECT_EQ(channel.Pan(), 0);
  EXPECT_EQ(channel.ScriptVolume(), 0);
  EXPECT_EQ(channel.Mute(), 0);
  EXPECT_EQ(channel.LoopPositionFlag(), 0);
}

TEST(SoundFamilyTest, MusicLoopsAcrossItsEndUnlessSoundLoopSaysOff) {
  for (bool off : {false, true}) {
    SCOPED_TRACE(off);
    // The OFF case sets the loop before Bgm loads its file, so it also checks that starting music
    // does not switch the loop back on.
    SoundWorld w(off ? "<SoundLoop 0, OFF>\r\n<Bgm 0, m.ogg>\r\n\r\n" : "<Bgm 0, m.ogg>\r\n\r\n");
    w.Start();
    EXPECT_EQ(w.Record(0).loop, off ? 0 : 1);
    // The music lasts 1000 ms, so the level measured from 3200 ms onwards can only come from
    // repeats. Without the loop that stretch must be silent.
    w.RunFor(4000);
    EXPECT_EQ(w.Channel(0).IsPlaying(), off ? 0 : 1);
    // Music level 4 of the default options: -2000.
    EXPECT_NEAR(Level(w.output.device.Recording(), 3200, 600), off ? 0 : ExpectedLevel(kTone, -2000), 100);
  }
}

TEST(SoundFamilyTest, ALoopPositionRepeatsThePartAfterIt) {
  // The two halves differ in amplitude by a factor of four, so the measured level tells which half
  // is being heard.
  const double intro = 12000, body = 3000;
  SoundWorld w("<SoundLoad 0, intro.ogg>\r\n<SoundLoopPos 0, 1000>\r\n<SoundRun 0, Play>\r\n\r\n",
               {{"intro.ogg",
                 soundfixtures::OggVorbis(Joined(PlainTone(1000, 440, intro), PlainTone(1000, 660, body)), 2, 44100)}});
  w.Start();
  EXPECT_EQ(w.Record(0).loopPosition, 1000);
  EXPECT_EQ(w.Channel(0).IsLooping(), 1);
  w.RunFor(3000);
  const auto recording = w.output.device.Recording();
  EXPECT_NEAR(Level(recording, 200, 600), ExpectedLevel(intro, -2000), 200);
  // The file ends at 2000 ms and playback returns to 1000 ms, so the body sounds again from 2000
  // to 3000 ms. A loop to the very start would give the louder intro here.
  EXPECT_NEAR(Level(recording, 2200, 600), ExpectedLevel(body, -2000), 100);
}

TEST(SoundFamilyTest, SoundInitReleasesAndZeroesTheRecordsMusicStillLooping) {
  SoundWorld w("<Bgm 0, m.ogg>\r\n<SoundLoop 1, OFF>\r\n<Se 0, s.wav>\r\n<SoundDir 2, Left>\r\n\r\n");
  w.Start();
  w.Do("<SoundInit 2>");
  EXPECT_FALSE(w.Channel(2).IsLoaded());
  EXPECT_EQ(w.Record(2).pan, 0);
  EXPECT_STREQ(w.Record(2).fileName, "");
  EXPECT_TRUE(w.Channel(0).IsLoaded());
  w.Do("<SoundInit ALL>");
  EXPECT_FALSE(w.Channel(0).IsLoaded());
  EXPECT_EQ(w.Record(0).loop, 1);
  // Channel 1 had been set to OFF by the script, so this 1 shows that SoundInit ALL restores the
  // music default instead of leaving the loop alone.
  EXPECT_EQ(w.Record(1).loop, 1);
  EXPECT_EQ(w.Record(0).playing, 0);
  EXPECT_EQ(w.Record(2).loop, 0);
}

TEST(SoundFamilyTest, AFileNameTheRecordCannotHoldIsRefused) {
  // The name field has 32 bytes including the terminating zero, so 31 characters fit and this name
  // is exactly one too long.
  const std::string longName(32, 'a');
  SoundWorld w("<SoundPlay 2, " + longName + ">\r\n<SoundLoad 3, " + longName + ">\r\n\r\n");
  w.Start();
  EXPECT_FALSE(w.Channel(2).IsLoaded());
  EXPECT_STREQ(w.Record(2).fileName, "");
  EXPECT_EQ(w.Record(2).playing, 0);
  ASSERT_EQ(w.world.logs.errors.size(), 2u);
  EXPECT_EQ(w.world.logs.errors[0], "main.txt:1: sound file name longer than 31 bytes refused [" + longName + "]");
  // A missing file is the file layer's line; the record keeps the name.
  w.Do("<Se 0, nothere.wav>");
  EXPECT_STREQ(w.Record(2).fileName, "nothere.wav");
  EXPECT_TRUE(w.world.logs.Logged("nothere.wav"));
}

// The shell's options that the voice services read.
struct VoiceShell : IGameShell {
  bool StopVoiceOnClick() override { return stopOnClick; }
  // The two steps differ so that a test can tell which one was used.
  int AutoWaitStep(bool voiced) override { return voiced ? 9 : 8; }
  bool stopOnClick = false;
};

TEST(SoundFamilyTest, AVoiceLowersTheMusicUntilNoVoicePlays) {
  SoundWorld w("<Bgm 0, m.ogg>\r\n<Voice 0, v.wav>\r\n\r\n");
  SoundVolumeSettings volumes;
  volumes.lowerMusicDuringVoice = 1;
  w.Family().SetVolumes(volumes);
  w.Start();
  // Starting a voice sets this mark and lowers the music category from -2000 to -2400, on system
  // channel 0 as well. Effects keep their level.
  EXPECT_EQ(w.Family().Volumes().voiceMarkedPlaying, 1);
  EXPECT_EQ(w.Channel(0).CategoryVolume(), -2400);
  EXPECT_EQ(w.Family().SystemChannel(0).CategoryVolume(), -2400);
  EXPECT_EQ(w.Channel(2).CategoryVolume(), -2000);
  // The voice lasts 300 ms. Once it has ended, the frames clear the mark and raise the music again
  // without any script command.
  w.RunFor(500);
  EXPECT_FALSE(w.Family().IsVoicePlaying());
  EXPECT_EQ(w.Family().Volumes().voiceMarkedPlaying, 0);
  EXPECT_EQ(w.Channel(0).CategoryVolume(), -2000);
  // Without the option a voice lowers nothing.
  w.Family().SetVolumes(SoundVolumeSettings());
  w.Do("<Voice 1, v.wav>");
  EXPECT_TRUE(w.Family().IsVoicePlaying());
  EXPECT_EQ(w.Channel(0).CategoryVolume(), -2000);
}

TEST(SoundFamilyTest, TheClickWaitKnowsOfTheVoiceAndAClickCanStopIt) {
  for (bool stopOnClick : {false, true}) {
    SCOPED_TRACE(stopOnClick);
    SoundWorld w("<Voice 0, long.wav>\r\n<KW>\r\n<KW>\r\n\r\n");
    VoiceShell shell;
    shell.stopOnClick = stopOnClick;
    w.world.game.SetShell(&shell);
    w.Start();
    EXPECT_EQ(w.world.game.State().clickWait, 1);
    // Records whether a voice was playing when the wait began. The 3000 ms voice outlasts the few
    // frames of this test, so only the click can end it.
    EXPECT_EQ(w.world.game.State().voiceAtClickWait, 1);
    w.world.game.Decide(0);
    w.Frame();
    EXPECT_EQ(w.Channel(4).IsPlaying(), stopOnClick ? 0 : 1);
    EXPECT_EQ(w.Record(4).playing, stopOnClick ? 0 : 1);
    w.world.game.Decide(0);
    w.Frame();
    // A fresh KW takes the note again, and its result now depends on whether the earlier click
    // stopped the voice.
    w.Do("<KW>");
    EXPECT_EQ(w.world.game.State().voiceAtClickWait, stopOnClick ? 0 : 1);
  }
}

TEST(SoundFamilyTest, AutoModeWaitsForTheVoice) {
  // The voice lasts 3 s; voiced pages wait 30500 - 3000 x 9 = 3500 ms after the page is shown and the
  // voice has ended: the next page comes at about 6.5 s.
  SoundWorld w("<Voice 0, long.wav>\r\n<KW>\r\n<Se 0, s.wav>\r\n<KW>\r\n\r\n");
  VoiceShell shell;
  w.world.game.SetShell(&shell);
  w.Start();
  w.world.game.EditState().autoOn = 1;
  w.world.game.EditState().autoStart = w.world.clock.Now() - 10000;
  w.RunFor(2500);
  EXPECT_EQ(w.world.game.State().clickWait, 1);
  EXPECT_FALSE(w.Channel(2).IsLoaded());
  // About 6 s have passed. A delay counted from the showing of the page would have ended at 3.5 s,
  // and the effect would already be loaded.
  w.RunFor(3500);
  EXPECT_FALSE(w.Channel(2).IsLoaded()) << "the delay starts when the voice has ended";
  // By about 7 s the next page must have come. With the unvoiced step of 8 the delay would be
  // 30500 - 3000 x 8 = 6500 ms, and the page would still be waiting.
  w.RunFor(1000);
  EXPECT_TRUE(w.Channel(2).IsLoaded());
}

TEST(SoundFamilyTest, SkipModeEndsWhatPlaysOnceAndTheBacklogVoices) {
  SoundWorld w(
      "<Bgm 0, m.ogg>\r\n<Se 0, long.wav>\r\n<SoundLoop 3, ON>\r\n<Se 1, long.wav>\r\n<Voice 0, long.wav>\r\n\r\n");
  w.Start();
  CSoundProcess& backlogVoice = w.Family().SystemChannel(4);
  // The preconditions are asserted because the later check for silence would pass trivially if
  // this voice had never started.
  ASSERT_TRUE(backlogVoice.Load("v.wav", kSoundKindStatic));
  ASSERT_TRUE(backlogVoice.Play(1));
  w.world.game.SetSkip(1);
  ASSERT_EQ(w.world.game.State().skipOn, 1);
  // Music loops by default and channel 3 was set to loop before its file was loaded, so both go
  // on. Channels 2 and 4 play once and are stopped.
  EXPECT_EQ(w.Channel(0).IsPlaying(), 1);
  EXPECT_EQ(w.Channel(3).IsPlaying(), 1);
  EXPECT_EQ(w.Channel(2).IsPlaying(), 0);
  EXPECT_EQ(w.Channel(4).IsPlaying(), 0);
  EXPECT_EQ(backlogVoice.IsPlaying(), 0);
}

TEST(SoundFamilyTest, PanicMutesEveryChannelAndGivesBackTheScriptsMute) {
  SoundWorld w("<Bgm 0, m.ogg>\r\n<Se 0, long.wav>\r\n<SoundMute 2, ON>\r\n\r\n");
  w.Start();
  w.Do("<SysSoundPlay m.ogg, OFF, 0>");
  CSoundProcess& system = w.Family().SystemChannel(1);
  EXPECT_TRUE(w.Channel(0).IsAudible());
  EXPECT_FALSE(w.Channel(2).IsAudible());
  w.Family().SetPanicMute(true);
  EXPECT_FALSE(w.Channel(0).IsAudible());
  EXPECT_FALSE(system.IsAudible());
  w.Family().SetPanicMute(false);
  EXPECT_TRUE(w.Channel(0).IsAudible());
  EXPECT_TRUE(system.IsAudible());
  // The panic mute lies over the script's mute without overwriting it, so lifting it leaves
  // channel 2 as the script set it.
  EXPECT_FALSE(w.Channel(2).IsAudible());
  // New options keep the script's mute too.
  SoundVolumeSettings volumes;
  volumes.effectLevel = 11;
  w.Family().SetVolumes(volumes);
  // The new category volume does reach the channel, so its silence comes from the mute alone.
  EXPECT_EQ(w.Channel(2).CategoryVolume(), 0);
  EXPECT_FALSE(w.Channel(2).IsAudible());
}

TEST(SoundFamilyTest, VoicesAreNotedForTheBacklog) {
  SoundWorld w("<Voice 0, v.wav>\r\n<SoundLoad 37, s.wav>\r\n<Se 0, s.wav>\r\n<Bgm 0, m.ogg>\r\n\r\n");
  std::vector<std::pair<int, std::string>> noted;
  w.Family().SetVoiceNote([&](int channel, std::string_view file) { noted.emplace_back(channel, file); });
  w.Start();
  // What counts is the channel number, not the alias or whether the sound plays: SoundLoad on 37,
  // the last voice channel, is noted too, while effects and music are not.
  EXPECT_EQ(noted, (std::vector<std::pair<int, std::string>>{{4, "v.wav"}, {37, "s.wav"}}));
  EXPECT_EQ(w.Channel(37).IsPlaying(), 0);
}

TEST(SoundFamilyTest, TheChannelDumpShowsEachChannel) {
  SoundWorld w("<Bgm 0, m.ogg>\r\n<Se 0, s.wav>\r\n<SoundDir 2, Right>\r\n<SoundMute 2, ON>\r\n\r\n");
  w.Start();
  const std::string dump = w.Family().DumpChannels();
  EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 38);
  EXPECT_EQ(dump.substr(0, dump.find('\n')),
            "0 file=m.ogg playing=1 paused=0 loop=1 muted=0 faded=0 looppos=0 volume=0 pan=0 audible=1");
  EXPECT_NE(dump.find("\n2 file=s.wav playing=1 paused=0 loop=0 muted=1 faded=0 looppos=0 volume=0 pan=10000 "
                      "audible=0\n"),
            std::string::npos);
  EXPECT_NE(dump.find("\n37 file= playing=0 paused=0 loop=0 muted=0 faded=0 looppos=0 volume=0 pan=0 audible=0\n"),
            std::string::npos);
  // The end of the game takes the dump, then stops every channel.
  w.world.game.EndGame();
  // No frame runs between the two dumps. Equality shows that the dump was taken while the channels
  // were still loaded; taken after the stop, it would show different states.
  EXPECT_EQ(w.Family().LastDump(), dump);
  EXPECT_FALSE(w.Channel(0).IsLoaded());
}

TEST(SoundFamilyTest, TheRecordsOfASaveBringBackTheLoopingChannels) {
  StateWriter out;
  {
    // The inner scope destroys this world before the next one is built, so nothing but the bytes
    // can carry the state over.
    SoundWorld w(
        "<Bgm 0, m.ogg>\r\n<SoundVolume 0, -1500>\r\n<SoundDir 0, Left>\r\n"
        "<Bgm 1, m.ogg>\r\n<SoundRun 1, Pause>\r\n<SoundLoop 2, ON>\r\n<Se 0, s.wav>\r\n<SoundFade 2, Out, 0>\r\n"
        "<Se 1, long.wav>\r\n<Voice 0, v.wav>\r\n<SoundMute 4, ON>\r\n\r\n");
    w.Start();
    w.Family().SaveState(out);
  }
  const std::vector<uint8_t>& bytes = out.Bytes();
  // A count of 4 bytes, then 38 records of 64 bytes: a 32-byte name and eight 32-bit fields.
  ASSERT_EQ(bytes.size(), 4u + 38 * 64);
  EXPECT_EQ(bytes[0], 38);
  // Channel 0 at 4: the name, then playing, paused, loop, muted, faded out, loop position, volume, pan.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[4])), "m.ogg");
  // Reads a little-endian field at its offset within a record; word(2, 48) starts at byte 4 + 128
  // + 48 = 180. The top byte is widened to unsigned before the shift, because negative values such
  // as -1500 set its high bit.
  auto word = [&](int channel, int offset) {
    const uint8_t* p = &bytes[4 + 64 * channel + offset];
    return int32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24);
  };
  EXPECT_EQ(word(0, 32), 1);
  EXPECT_EQ(word(0, 40), 1);
  EXPECT_EQ(word(0, 56), -1500);
  EXPECT_EQ(word(0, 60), -10000);
  EXPECT_EQ(word(1, 36), 1);
  EXPECT_EQ(word(2, 48), 1);
  EXPECT_EQ(word(4, 44), 1);

  SoundWorld w;
  w.Start();
  StateReader in(bytes);
  ASSERT_TRUE(w.Family().RestoreState(in));
  EXPECT_EQ(in.Remaining(), 0u);
  StateWriter again;
  w.Family().SaveState(again);
  // The round trip must be exact even for channels that stay silent after the restore: the record
  // of channel 3 still says playing although its sound does not run.
  EXPECT_EQ(again.Bytes(), bytes);
  // The looping music plays, at its volume and pan; the paused one is paused; the looping effect plays on
  // at silence; what played once stays silent with its file loaded.
  EXPECT_EQ(w.Channel(0).IsPlaying(), 1);
  EXPECT_EQ(w.Channel(0).ScriptVolume(), -1500);
  EXPECT_EQ(w.Channel(0).Pan(), -10000);
  EXPECT_EQ(w.Channel(1).IsPaused(), 1);
  EXPECT_EQ(w.Channel(2).IsPlaying(), 1);
  EXPECT_EQ(w.Channel(2).Buffer().GetVolume(), -10000);
  EXPECT_EQ(w.Channel(3).IsPlaying(), 0);
  EXPECT_TRUE(w.Channel(3).IsLoaded());
  EXPECT_EQ(w.Channel(4).IsPlaying(), 0);
  EXPECT_EQ(w.Channel(4).Mute(), 1);
}

TEST(SoundFamilyTest, DamagedRecordsAreBroughtIntoRange) {
  ChannelRecord wild;
  // Fills every byte, so the name has no terminating zero and the flags are large numbers instead
  // of 0 or 1. The fields set below then go out of range in chosen directions.
  std::memset(static_cast<void*>(&wild), 0x7F, sizeof wild);
  wild.volume = 5000;
  wild.pan = -99999;
  wild.loopPosition = -3;
  StateWriter out;
  // The count is far beyond the 38 channels, and the 40 records that follow are also more than
  // fit.
  out.Field(int32_t{1000});
  for (int n = 0; n < 40; ++n) Fields(out, wild);
  SoundWorld w;
  w.Start();
  StateReader in(out.Bytes());
  // False reports the damage, yet the records are still taken, each value forced into range: flags
  // to 1, volume to at most 0, pan to at least -10000, loop position to at least 0.
  EXPECT_FALSE(w.Family().RestoreState(in));
  const ChannelRecord& r = w.Record(37);
  EXPECT_EQ(r.fileName[31], 0);
  EXPECT_EQ(r.playing, 1);
  EXPECT_EQ(r.volume, 0);
  EXPECT_EQ(r.pan, -10000);
  EXPECT_EQ(r.loopPosition, 0);
  // Short bytes: what is missing reads as zero.
  SoundWorld other;
  other.Start();
  // The bytes end after the records of channels 0 and 1, so channel 0 is restored while channel 5
  // gets an empty name.
  StateReader shortIn(out.Bytes().data(), 4 + 64 * 2);
  EXPECT_FALSE(other.Family().RestoreState(shortIn));
  EXPECT_EQ(other.Record(0).playing, 1);
  EXPECT_STREQ(other.Record(5).fileName, "");
}

}  // namespace
