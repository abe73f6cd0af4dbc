// The message windows and the sound channels read the player's settings record through its views.
#include <gtest/gtest.h>

#include "game/save/OptionViews.h"

// Builds the window view once, before the settings are edited, and asks it again afterwards: it
// must give the new values without being told of the change. The sound levels are instead gathered
// by SoundVolumesOf after the edits and compared field by field.
TEST(OptionViewsTest, TheWindowsAndTheChannelsSeeTheRecordAsItIsNow) {
  GameSettings settings;
  CMessageOptions windows(settings);
  EXPECT_EQ(windows.TextSpeed(), 6);
  EXPECT_EQ(windows.WindowOpacityPercent(), 60);
  EXPECT_EQ(windows.FrameTint(), (TextColour{119, 119, 119}));
  EXPECT_EQ(windows.FrameAlpha(), 153);
  EXPECT_TRUE(windows.ReadTextToldApart());

  SettingsRecord& r = settings.EditRecord();
  r.textSpeed = 9;
  r.windowOpacityPercent = 25;
  r.frameTint = {1, 2, 3};
  r.windowOpacity = 40;
  r.textColour = {7, 8, 9};
  r.tellReadTextApart = 0;
  EXPECT_EQ(windows.TextSpeed(), 9);
  EXPECT_EQ(windows.WindowOpacityPercent(), 25);
  EXPECT_EQ(windows.FrameTint(), (TextColour{1, 2, 3}));
  EXPECT_EQ(windows.FrameAlpha(), 40);
  EXPECT_EQ(windows.TextColourSetting(), (TextColour{7, 8, 9}));
  EXPECT_FALSE(windows.ReadTextToldApart());

  r.masterVolume = 3;
  r.musicVolume = 11;
  r.voicesMuted = 1;
  r.lowerMusicForVoice = 1;
  // Entry 31 gets a level and entry 0 a mute, while mute 1 must stay 0, so a shifted index would
  // show.
  r.characterVoiceVolume[31] = 2;
  r.characterVoiceMuted[0] = 1;
  SoundVolumeSettings v = SoundVolumesOf(settings);
  EXPECT_EQ(v.masterLevel, 3);
  EXPECT_EQ(v.musicLevel, 11);
  EXPECT_EQ(v.voicesMuted, 1);
  EXPECT_EQ(v.lowerMusicDuringVoice, 1);
  EXPECT_EQ(v.voiceLevels[31], 2);
  EXPECT_EQ(v.voiceMutes[0], 1);
  EXPECT_EQ(v.voiceMutes[1], 0);
}
