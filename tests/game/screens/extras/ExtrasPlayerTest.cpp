// The sound room and the drama mode in the whole game on the headless backend, opened from the title's
// extras page and driven by input scripts: a track on system channel 1, stopped by a second click and
// played again by a third; the tab to the drama mode and its movie, during which right clicks do nothing
// and a left click only ends the movie;
// the hover limited to the drama mode's items; a replayed script coming back to its screen; closing to the
// title; and a game without the list files or pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "MovieFixtures.h"
#include "OggEncoder.h"
#include "TestSupport.h"
#include "game/GameApp.h"
#include "game/SystemSound.h"
#include "game/screens/PlayGameTest.h"
#include "game/screens/ScreenTestUtil.h"
#include "platform/Sjis.h"
#include "platform/headless/HeadlessBackend.h"
#include "resource/Descramble.h"
#include "resource/Keys.h"
#include "resource/ResourceTestUtil.h"

using namespace platform;

namespace {

using restest::Bytes;
using screentest::Scrambled;

// Two seconds of a tone.
std::vector<uint8_t> Track(double hz) {
  std::vector<int16_t> pcm(size_t(44100) * 2 * 2);
  for (size_t f = 0; f < pcm.size() / 2; ++f)
    pcm[2 * f] = pcm[2 * f + 1] = int16_t(8000 * std::sin(2 * M_PI * hz * double(f) / 44100.0));
  std::string ogg;
  EXPECT_TRUE(EncodeOggVorbis(pcm.data(), pcm.size() / 2, 2, 44100, 0.3f, nullptr, ogg));
  return Bytes(ogg);
}

std::string Item(int x, int y, int w, int h) {
  const std::string p = std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," + std::to_string(h);
  return "i,0," + p + ",0,0,0,0,0,0,0,0\r\n";
}

// Tabs at (40, 40) and (260, 40), 200 x 50; the close item at (840, 700); entries from (480, 128), 52 high
// every 61 pixels (the sound room's in three columns of 170).
std::string Definitions(bool sound, bool extraItems) {
  std::string text = "def,1\r\ncolumns\r\n" + Item(40, 40, 200, 50) + Item(260, 40, 200, 50) + Item(840, 700, 140, 40);
  const int entries = sound ? 27 : 9;
  for (int k = 0; k < entries; ++k)
    text += sound ? Item(480 + 170 * (k % 3), 128 + 61 * (k / 3), 160, 52) : Item(480, 128 + 61 * k, 500, 52);
  // Lines past the drama mode's twelve items, covering the screen: never read, never hovered.
  if (extraItems) text += Item(0, 0, 1024, 768) + Item(0, 0, 1024, 768);
  return text;
}

void WriteGame(const std::filesystem::path& dir, bool withLists) {
  restest::WriteFile(dir / "msg.arc", restest::MakeArchive({{"main.txt", Bytes("<TW 100000>\r\n")},
                                                            {"drama.txt", Bytes("<TW 300>\r\n<TitleReturn>\r\n")}},
                                                           false, keys::kDefaultArchiveKey));
  std::vector<ArchiveSource> data = {
      {"variable.csv", Bytes("type,name,value,min,max\r\nINT,g_scene_mode,0,0,9\r\nINT,g_scene_page,0,0,99\r\n"
                             "INT,g_scene_no,0,0,99\r\n")}};
  if (withLists) {
    data.push_back({sjis(u8"サウンドリスト.csv"), Bytes("sound,2\r\nno,file\r\n1,track1.ogg\r\n2,track2.ogg\r\n")});
    data.push_back({sjis(u8"ドラマリスト.csv"), Bytes("drama,3\r\nno,file\r\n1,drama.mpg\r\n2,track2.ogg\r\n"
                                                      "3,drama.txt\r\n")});
  }
  restest::WriteFile(dir / "dat.arc", restest::MakeArchive(data, false, keys::kDefaultArchiveKey));
  // The title's items 200 x 40 one below the other from (100, 100): SOUND ROOM (10) at y 250, DRAMA (11)
  // at y 300 on the extras page.
  std::string title = "title,1\r\ncolumns\r\n";
  for (int n = 1; n <= 12; ++n) title += Item(100, 100 + 50 * ((n - 1) % 6), 200, 40);
  std::string keys = "key,action\r\n";
  for (int slot = 0; slot < 36; ++slot) keys += "k,\r\n";
  restest::WriteFile(dir / "sys.arc", restest::MakeArchive({{"system2.lib", Scrambled(keys)},
                                                            {"system4.lib", Scrambled(title)},
                                                            {"system6-3.lib", Scrambled(Definitions(true, false))},
                                                            {"system6-4.lib", Scrambled(Definitions(false, true))}},
                                                           false, keys::kDefaultSystemKey));
  restest::WriteFile(dir / "bgm.arc", restest::MakeArchive({{"track1.ogg", Track(440)}, {"track2.ogg", Track(660)}},
                                                           false, keys::kDefaultArchiveKey));
  movietest::WriteBytes(dir / "movie" / "drama.mpg", movietest::SmallMovie());
}

struct Seen {
  bool title = false, sound = false, drama = false, story = false, movie = false, music = false;
  int soundHovered = 0, dramaHovered = 0, soundSelected = -1, dramaSelected = -1, sceneType = -1;
  int firstEntryState = -1;  // the sound room's first entry as drawn
  std::string script, music1;
};

class ExtrasPlayerTest : public screentest::PlayGameTest {
 protected:
  void Play(const std::string& inputScript, uint64_t frames, bool withLists = true) {
    WriteGame(dir.path(), withLists);
    seen.clear();
    auto see = [this](CGameApp& app) {
      Seen s;
      s.title = app.TitleScreen().IsRunning();
      s.sound = app.SoundRoom().IsRunning();
      s.drama = app.DramaMode().IsRunning();
      s.story = app.GameMain().IsRunning();
      s.movie = app.Movie().IsRunning();
      s.music = app.SystemSound().IsPlaying(1);
      s.soundHovered = app.SoundRoom().Hovered();
      s.dramaHovered = app.DramaMode().Hovered();
      s.soundSelected = app.SoundRoom().Selected();
      s.dramaSelected = app.DramaMode().Selected();
      s.firstEntryState = app.SoundRoom().DrawnState(CModeSound::kFirstEntry);
      s.sceneType = app.GameMain().State().sceneType;
      s.script = app.GameMain().Script().Name();
      seen.push_back(s);
    };
    PlayGame(inputScript, frames,
             {.withAudio = true, .onFrame = see, .onEnd = [this](CGameApp& app) { dump = app.SystemChannelDump(); }});
  }

  std::vector<Seen> seen;
  std::string dump;
};

TEST_F(ExtrasPlayerTest, TheSoundRoomPlaysStopsAndPlaysAgainThenTheDramaModePlaysItsMovie) {
  Play(
      "10 click 150 270\n"   // EXTRAS
      "40 click 150 270\n"   // SOUND ROOM
      "70 click 560 150\n"   // track1.ogg
      "90 click 560 150\n"   // the playing track again: it stops
      "110 click 560 150\n"  // and again: it plays from the start
      "200 click 360 65\n"   // the drama mode's tab
      "240 click 700 150\n"  // drama.mpg
      "250 rclick 100 100\n"
      "320 move 0 0\n"       // where only the unread items 13 and 14 (empty, at 0, 0) or the extra lines would be
      "340 click 700 150\n"  // the movie again
      "360 click 700 272\n"  // over the scene's entry during the movie: the click only ends the movie
      "380 rclick 100 100\n",
      430);
  ASSERT_EQ(seen.size(), 430u);
  EXPECT_TRUE(seen[65].sound);
  EXPECT_FALSE(seen[65].title) << "the title waits while the screen runs";
  EXPECT_EQ(seen[65].soundSelected, -1) << "nothing chosen on opening";
  EXPECT_EQ(seen[65].firstEntryState, 0);
  EXPECT_EQ(seen[70].soundHovered, CModeSound::kFirstEntry);
  EXPECT_EQ(seen[70].firstEntryState, 1);
  EXPECT_TRUE(seen[80].music);
  EXPECT_EQ(seen[80].soundSelected, 0);
  EXPECT_EQ(seen[80].firstEntryState, 2) << "the chosen track is drawn pressed while it plays";
  EXPECT_FALSE(seen[100].music);
  EXPECT_EQ(seen[100].soundSelected, 0);
  EXPECT_EQ(seen[100].firstEntryState, 1) << "chosen, not playing, under the mouse";
  EXPECT_TRUE(seen[120].music);
  EXPECT_TRUE(seen[195].music) << "the two-second track loops in the sound room";

  EXPECT_FALSE(seen[210].sound);
  EXPECT_FALSE(seen[210].music) << "closing the sound room stops its music";
  EXPECT_TRUE(seen[230].drama);
  EXPECT_EQ(seen[230].dramaSelected, -1);
  EXPECT_TRUE(seen[248].movie);
  EXPECT_EQ(seen[248].dramaSelected, 0);
  EXPECT_TRUE(seen[260].drama) << "a right click during the movie does not close the screen";
  EXPECT_TRUE(seen[260].movie);
  EXPECT_FALSE(seen[310].movie) << "the one-second movie has ended";
  EXPECT_TRUE(seen[310].drama);
  EXPECT_EQ(seen[330].dramaHovered, 0) << "items past 12 are never hovered";
  EXPECT_TRUE(seen[350].movie);
  EXPECT_FALSE(seen[370].movie);
  EXPECT_TRUE(seen[370].drama);
  EXPECT_FALSE(seen[370].story) << "the click that ended the movie chose nothing";
  EXPECT_EQ(seen[370].dramaSelected, 0);
  EXPECT_FALSE(seen[390].drama);
  EXPECT_TRUE(seen[420].title) << "a right click closes the screen to the title";
}

TEST_F(ExtrasPlayerTest, TheDramaModePlaysMusicOnceAndAReplayedScriptComesBackToIt) {
  Play(
      "10 click 150 270\n"    // EXTRAS
      "40 click 150 320\n"    // DRAMA
      "70 click 700 211\n"    // track2.ogg, once
      "160 click 700 272\n"   // drama.txt
      "270 click 900 720\n",  // close
      310);
  ASSERT_EQ(seen.size(), 310u);
  EXPECT_TRUE(seen[65].drama);
  EXPECT_TRUE(seen[80].music);
  EXPECT_EQ(seen[80].dramaSelected, 1);
  EXPECT_FALSE(seen[150].music) << "the two-second track played once";
  EXPECT_FALSE(seen[170].drama);
  EXPECT_EQ(seen[170].sceneType, 4);
  EXPECT_EQ(seen[170].script, "drama.txt");
  // The story fades in over a second, waits 300 ms and returns: to the drama mode, not the title.
  EXPECT_FALSE(seen[260].story);
  EXPECT_FALSE(seen[260].title);
  EXPECT_TRUE(seen[260].drama);
  EXPECT_EQ(seen[260].dramaSelected, -1);
  EXPECT_EQ(seen[260].sceneType, 0) << "set back once the screen has faded in";
  EXPECT_FALSE(seen[300].drama);
  EXPECT_TRUE(seen[300].title);
}

TEST_F(ExtrasPlayerTest, WithoutListsOrPicturesTheScreenIsEmptyAndSaysWhy) {
  Play(
      "10 click 150 270\n"
      "40 click 150 250\n"
      "70 click 560 150\n",  // where the first track would be
      100, false);
  ASSERT_EQ(seen.size(), 100u);
  EXPECT_TRUE(seen[90].sound);
  EXPECT_EQ(seen[90].soundSelected, -1);
  EXPECT_FALSE(seen[90].music);
  EXPECT_EQ(seen[90].firstEntryState, -1) << "no entry is drawn";
  bool list = false, sheet = false;
  for (const std::string& line : log) {
    list = list || line.find(SjisToUtf8(sjis(u8"サウンドリスト.csv"))) != std::string::npos;
    sheet = sheet || line.find("sound_parts.BMP") != std::string::npos;
  }
  EXPECT_TRUE(list) << "the missing list is in the game error log";
  EXPECT_TRUE(sheet) << "so is the missing parts sheet";
}

}  // namespace
