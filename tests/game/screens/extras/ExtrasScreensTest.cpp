// The CG gallery, the scene replay and the animation mode in the whole game on the headless backend,
// driven by input scripts from the title's extras page: locked and unlocked entries drawn from the
// story's variables and the CG-seen flags, the viewer's paging and pan (a picture smaller than the screen
// too), the tabs between the screens, a scene replay coming back to its screen on its page, an animation
// replay coming back to the title, and a missing list file.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "game/GameApp.h"
#include "game/screens/PlayGameTest.h"
#include "game/screens/ScreenTestUtil.h"
#include "platform/Sjis.h"
#include "platform/headless/HeadlessBackend.h"
#include "resource/Descramble.h"
#include "resource/Keys.h"
#include "resource/ResourceTestUtil.h"
#include "script/image/ImageTestUtil.h"

using namespace platform;
using imgtest::Rgba;

namespace {

using restest::Bytes;
using screentest::Scrambled;

std::string Item(int x, int y, int w, int h) {
  const std::string at =
      std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," + std::to_string(h);
  return "i,0," + at + ",0,0,0,0,0,0,-1,0\r\n";
}

// Tabs 1 to 3 at (10 + 110 t, 10), close at (900, 10), then the screen's own items and its entries of
// 100 x 80 from (20, 100), 200 apart, two rows 300 apart.
std::string Definitions(const std::string& own, int columns, int entries) {
  std::string text = "screen,1\r\ncolumns\r\n";
  for (int t = 0; t < 3; ++t) text += Item(10 + 110 * t, 10, 100, 30);
  text += Item(900, 10, 100, 30) + own;
  for (int k = 0; k < entries; ++k) text += Item(20 + 200 * (k % columns), 100 + 300 * (k / columns), 100, 80);
  return text;
}

void WriteGame(const std::filesystem::path& dir, bool withLists = true) {
  restest::WriteFile(dir / "msg.arc", restest::MakeArchive({{"main.txt", Bytes("<TW 100000>\r\n")},
                                                            {"demo.txt", Bytes("<TW 100000>\r\n<TitleReturn>\r\n")},
                                                            {"scene_a.txt", Bytes("<TW 300>\r\n<TitleReturn>\r\n")},
                                                            {"anime_a.txt", Bytes("<TW 300>\r\n<TitleReturn>\r\n")}},
                                                           false, keys::kDefaultArchiveKey));
  const std::string variables = sjis(
      u8"type,name,value,min,max\r\nINT,g_first,0,0,1\r\nINT,g_scene_mode,0,0,9\r\nINT,g_scene_page,0,0,99\r\n"
      u8"INT,g_scene_no,0,0,99\r\nINT,G_one,1,0,9\r\nINT,G_two,2,0,9\r\n");
  std::vector<ArchiveSource> data = {
      {"variable.csv", Bytes(variables)},
      {sjis(u8"イベントＣＧリスト.csv"), Bytes("h\r\nh\r\nh\r\nev_big.bmp\r\nev_small.bmp\r\nev_never.bmp\r\n")}};
  if (withLists) {
    const std::string header = "list,1\r\nnote\r\ncolumns\r\n";
    data.push_back({sjis(u8"CGリストグループ1.csv"),
                    Bytes(header + sjis(u8"a,1,ev_small,ＣＳＶ参照,ev_small.bmp\r\n"
                                        u8"b,2,ev,ＣＳＶ参照,ev_never.bmp,ev_big.bmp,ev_small.bmp\r\n"
                                        u8"c,1,全部,ＣＳＶ参照,ev_big.bmp,ev_never.bmp\r\n"
                                        u8"d,1,scene_a.txt,フラグ,G_two\r\n"
                                        u8"e,9,x,ＣＳＶ参照,ev_small.bmp\r\n"
                                        u8"f,1,×,フラグ,G_one\r\n"
                                        u8"【2】\r\ng,2,scene_a.txt,フラグ,G_one\r\n"))});
    data.push_back({sjis(u8"回想リストグループ1.csv"),
                    Bytes(header + sjis(u8"a,1,scene_a.txt,フラグ,G_two\r\nb,2,scene_a.txt,フラグ,G_one\r\n"
                                        u8"【2】\r\nc,1,scene_a.txt,フラグ,G_one\r\n"))});
    data.push_back({sjis(u8"アニメリストグループ1.csv"), Bytes(header + sjis(u8"a,1,anime_a.txt,フラグ,G_one\r\n"))});
  }
  restest::WriteFile(dir / "dat.arc", restest::MakeArchive(data, false, keys::kDefaultArchiveKey));
  // Slots: 2 left button and 4 Return decide.
  std::string keys = "key,action\r\n";
  for (int slot = 0; slot < 36; ++slot) keys += "k," + sjis(slot == 2 || slot == 4 ? u8"決定" : u8"") + "\r\n";
  // The title's items 200 x 40, one below the other from (100, 100): 4 EXTRAS, 7 to 9 the screens.
  std::string title = "title,1\r\ncolumns\r\n";
  for (int n = 1; n <= 12; ++n) title += Item(100, 100 + 50 * ((n - 1) % 6), 200, 40);
  std::string cg, scene, anime;
  for (int p = 0; p < 5; ++p) cg += Item(300 + 40 * p, 700, 30, 30);
  scene = Item(700, 700, 30, 30) + Item(600, 700, 30, 30) + Item(300, 700, 30, 30) + Item(340, 700, 30, 30);
  for (int k = 0; k < 5; ++k) anime += "\r\n";
  restest::WriteFile(dir / "sys.arc", restest::MakeArchive({{"system2.lib", Scrambled(keys)},
                                                            {"system4.lib", Scrambled(title)},
                                                            {"system6-1.lib", Scrambled(Definitions(cg, 5, 10))},
                                                            {"system6-2.lib", Scrambled(Definitions(scene, 3, 6))},
                                                            {"system6-5.lib", Scrambled(Definitions(anime, 4, 8))}},
                                                           false, keys::kDefaultSystemKey));
  // Pictures: black pages, red parts (the locked picture), thumbnails green (row 1), dark green (row 2),
  // blue when hovered, white when pressed; yellow name plates; a large picture whose pixel tells where
  // it is and a small magenta one.
  auto write = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  };
  for (const char* key : {"album", "replay", "anime"}) {
    const std::string k = key;
    write(k + ".BMP", imgtest::SolidBmp(1024, 768, {0, 0, 0, 255}));
    write(k == "album" ? "album_parts.bmp" : k + "_parts.BMP", imgtest::SolidBmp(300, 300, {255, 0, 0, 255}));
    write(k + "_thumbnail.bmp", imgtest::MakeBmp32(300, 160, [](int x, int y) {
            if (x >= 200) return Rgba{255, 255, 255, 255};
            if (x >= 100) return Rgba{0, 0, 255, 255};
            return y < 80 ? Rgba{0, 255, 0, 255} : Rgba{0, 128, 0, 255};
          }));
    write(k + "_name.bmp", imgtest::SolidBmp(160, 48, {255, 255, 0, 255}));
  }
  write("title_bg.BMP", imgtest::SolidBmp(1024, 768, {0, 0, 0, 255}));
  write("ev_big.bmp", imgtest::MakeBmp32(1200, 900, [](int x, int y) {
          return Rgba{uint8_t(x % 256), uint8_t(y % 256), 77, 255};
        }));
  write("ev_small.bmp", imgtest::SolidBmp(400, 300, {255, 0, 255, 255}));
}

// Where the frames are sampled.
constexpr MousePoint kSamples[] = {{30, 110},   {230, 110}, {430, 110}, {630, 110}, {830, 110},
                                   {1010, 110}, {36, 250},  {436, 250}, {10, 10},   {500, 400}};

struct Seen {
  bool title = false;
  int titleState = -1;
  bool cg = false, scene = false, anime = false;
  int cgState = -1;
  int scenePage = -1;
  bool story = false;
  std::string script;
  int sceneType = -1;
  int gScenePage = -1, gSceneNo = -1;
  int offsetX = -1, offsetY = -1;
  int viewerWidth = 0;
  uint32_t pixel[std::size(kSamples)] = {};
};

constexpr uint32_t kBlack = 0, kRed = 0xFF0000, kGreen = 0x00FF00, kDarkGreen = 0x008000, kBlue = 0x0000FF,
                   kYellow = 0xFFFF00, kMagenta = 0xFF00FF;

class ExtrasScreensTest : public screentest::PlayGameTest {
 protected:
  // Plays the game from its start: a key ends the demo (frame 30), EXTRAS (60), then the input.
  void Play(const std::string& inputScript, uint64_t frames, bool withLists = true) {
    WriteGame(dir.path(), withLists);
    seen.clear();
    auto see = [this](CGameApp& app) {
      if (app.FrameCount() == 1) {
        // What earlier stories showed: the large and the small picture.
        app.EventCgs().SetSeen(0);
        app.EventCgs().SetSeen(1);
      }
      Seen s;
      s.title = app.TitleScreen().IsRunning();
      s.titleState = app.TitleScreen().State();
      s.cg = app.CgGallery().IsRunning();
      s.cgState = app.CgGallery().CurrentState();
      s.scene = app.SceneReplay().IsRunning();
      s.scenePage = app.SceneReplay().Page();
      s.anime = app.AnimeMode().IsRunning();
      s.story = app.GameMain().IsRunning();
      s.script = app.GameMain().Script().Name();
      s.sceneType = app.GameMain().State().sceneType;
      s.gScenePage = app.Variables().GetInt("g_scene_page");
      s.gSceneNo = app.Variables().GetInt("g_scene_no");
      s.offsetX = app.CgGallery().OffsetX();
      s.offsetY = app.CgGallery().OffsetY();
      s.viewerWidth = app.CgGallery().ViewerPicture().GetWidth();
      CDirectDrawSurface& back = app.Draw().BackBuffer();
      if (back.HasPixelMemory())
        for (size_t k = 0; k < std::size(kSamples); ++k)
          s.pixel[k] = imgtest::PixelAt(back, kSamples[k].x, kSamples[k].y);
      seen.push_back(s);
    };
    PlayGame("30 key return\n60 click 150 270\n" + inputScript, frames, {.onFrame = see});
  }
  // The first frame from `from` on that `test` holds for.
  template <typename Test>
  size_t First(size_t from, Test test) const {
    for (size_t f = from; f < seen.size(); ++f)
      if (test(seen[f])) return f;
    return seen.size();
  }
  std::vector<Seen> seen;
};

TEST_F(ExtrasScreensTest, TheGalleryShowsWhatWasSeenAndItsViewerPagesAndPans) {
  Play(
      "90 click 150 120\n"    // CG GALLERY
      "130 move 250 150\n"    // over entry 1
      "140 click 250 150\n"   // entry 1: its first seen picture, the large one
      "170 move 1000 700\n"   // pan to the bottom right
      "210 click 1000 700\n"  // the small picture
      "240 move 10 10\n"
      "250 click 10 10\n"    // the list is exhausted: back to the gallery
      "290 rclick 10 10\n",  // the gallery closes
      330);
  ASSERT_GE(seen.size(), 330u);
  const size_t open = First(91, [](const Seen& s) { return s.cg && s.cgState == CPagedScreen::kOpen; });
  ASSERT_LT(open, 125u);
  const Seen& g = seen[125];
  EXPECT_FALSE(g.title) << "the title waits under the gallery";
  EXPECT_EQ(g.pixel[0], kGreen) << "entry 0 unlocked: its thumbnail";
  EXPECT_EQ(g.pixel[1], kDarkGreen) << "entry 1: row 2 of the sheet";
  EXPECT_EQ(g.pixel[2], kRed) << "\"全部\" with one picture unseen: locked";
  EXPECT_EQ(g.pixel[3], kRed) << "a flag of value 2: locked";
  EXPECT_EQ(g.pixel[4], kRed) << "picture number 9 is past the sheet: drawn locked";
  EXPECT_EQ(g.pixel[6], kYellow) << "an unlocked entry's name plate";
  EXPECT_EQ(g.pixel[7], kBlack) << "no plate under a locked entry";
  EXPECT_EQ(seen[138].pixel[1], kBlue) << "the hovered entry lit";
  // The viewer: ev_never was not seen, so the large picture comes first, cross-faded in.
  const Seen& v = seen[168];
  EXPECT_EQ(v.cgState, CPagedScreen::kViewer);
  EXPECT_EQ(v.viewerWidth, 1200);
  EXPECT_EQ(v.pixel[8], imgtest::Rgb(10, 10, 77));
  EXPECT_EQ(v.offsetX, 0);
  // The pan speeds up by one a frame up to its target 1000 x 176 / 1024 = 171, 700 x 132 / 768 = 120.
  const size_t moving = First(170, [](const Seen& s) { return s.offsetX > 0; });
  ASSERT_LT(moving, 180u);
  EXPECT_EQ(seen[moving + 1].offsetX - seen[moving].offsetX, 2);
  EXPECT_EQ(seen[moving + 2].offsetX - seen[moving + 1].offsetX, 3);
  EXPECT_EQ(seen[205].offsetX, 171);
  EXPECT_EQ(seen[205].offsetY, 120);
  EXPECT_EQ(seen[205].pixel[8], imgtest::Rgb((10 + 171) % 256, (10 + 120) % 256, 77)) << "copied from the offset";
  // The small picture: no offset, the rest of the screen black.
  const Seen& small = seen[245];
  EXPECT_EQ(small.viewerWidth, 400);
  EXPECT_EQ(small.offsetX, 0);
  EXPECT_EQ(small.offsetY, 0);
  EXPECT_EQ(small.pixel[8], kMagenta);
  EXPECT_EQ(small.pixel[9], kBlack);
  EXPECT_EQ(seen[250].offsetX, 0) << "moving the mouse does not pan a small picture";
  EXPECT_EQ(seen[285].cgState, CPagedScreen::kOpen) << "back in the gallery";
  EXPECT_TRUE(seen[285].cg);
  EXPECT_FALSE(seen[320].cg);
  EXPECT_TRUE(seen[320].title) << "the right click closed the gallery and the title came back";
  EXPECT_EQ(seen[320].titleState, CTitle::kMenu);
}

TEST_F(ExtrasScreensTest, ASceneReplayComesBackToItsScreenOnItsPage) {
  Play(
      "90 click 150 170\n"   // SCENE REPLAY
      "120 click 710 710\n"  // next page
      "140 click 50 130\n",  // entry 0 of page 1
      260);
  ASSERT_GE(seen.size(), 260u);
  const Seen& s = seen[118];
  EXPECT_TRUE(s.scene);
  EXPECT_EQ(s.pixel[0], kRed) << "value 2 does not unlock";
  EXPECT_EQ(s.pixel[1], kDarkGreen);
  EXPECT_EQ(seen[135].scenePage, 1);
  EXPECT_EQ(seen[135].pixel[0], kGreen);
  const size_t replay = First(143, [](const Seen& x) { return x.story; });
  ASSERT_LT(replay, 200u);
  EXPECT_FALSE(seen[replay].scene);
  EXPECT_EQ(seen[replay].script, "scene_a.txt");
  EXPECT_EQ(seen[replay].sceneType, 2);
  EXPECT_EQ(seen[replay].gScenePage, 2) << "page + 1";
  EXPECT_EQ(seen[replay].gSceneNo, 1) << "entry + 1";
  const size_t back = First(replay, [](const Seen& x) { return x.scene && !x.story; });
  ASSERT_LT(back, 250u);
  EXPECT_FALSE(seen[back].title);
  EXPECT_EQ(seen[back].scenePage, 1) << "on the page it was chosen from";
  EXPECT_EQ(seen[255].sceneType, 0) << "once the screen has faded in";
  EXPECT_EQ(seen[255].pixel[0], kBlue) << "the pointer is still over the replayed entry";
}

TEST_F(ExtrasScreensTest, TabsSwitchScreensAndAnAnimationReplayEndsAtTheTitle) {
  Play(
      "90 click 150 120\n"   // CG GALLERY
      "120 click 150 20\n"   // its SCENE tab
      "150 click 260 20\n"   // the scene replay's ANIMATION tab
      "180 click 50 130\n",  // the animation
      300);
  ASSERT_GE(seen.size(), 300u);
  EXPECT_TRUE(seen[118].cg);
  EXPECT_TRUE(seen[145].scene);
  EXPECT_FALSE(seen[145].cg);
  EXPECT_EQ(seen[145].scenePage, 0);
  EXPECT_TRUE(seen[175].anime);
  EXPECT_FALSE(seen[175].scene);
  EXPECT_EQ(seen[175].pixel[0], kGreen);
  const size_t replay = First(183, [](const Seen& x) { return x.story; });
  ASSERT_LT(replay, 240u);
  EXPECT_EQ(seen[replay].script, "anime_a.txt");
  EXPECT_EQ(seen[replay].sceneType, 3);
  const size_t back = First(replay, [](const Seen& x) { return !x.story; });
  ASSERT_LT(back, 295u);
  EXPECT_FALSE(seen[back].anime);
  EXPECT_TRUE(seen[295].title) << "an animation replay goes back to the title";
  EXPECT_EQ(seen[295].titleState, CTitle::kMenu);
}

TEST_F(ExtrasScreensTest, AMissingListFileLeavesTheScreenEmptyAndIsLogged) {
  Play("90 click 150 120\n", 130, false);
  ASSERT_GE(seen.size(), 125u);
  EXPECT_TRUE(seen[125].cg);
  EXPECT_EQ(seen[125].cgState, CPagedScreen::kOpen);
  EXPECT_EQ(seen[125].pixel[0], kBlack);
  EXPECT_TRUE(Logged(reinterpret_cast<const char*>(u8"[CGリストグループ1.csv]"))) << "named in the game error log";
}

}  // namespace
