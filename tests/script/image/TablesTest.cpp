// Animation tables, eye animations, the alias and event-CG tables, thumbnail overlays and the face picture.
#include <gtest/gtest.h>

#include <cstring>

#include "ImageTestUtil.h"
#include "graphics/image/AnimePreloadList.h"
#include "resource/ImageAliasTable.h"
#include "script/image/EventCgList.h"
#include "script/image/FacePicture.h"
#include "script/image/ThumbnailOverlays.h"

using namespace imgtest;

namespace {

// Feeds small tables and pictures, from a temporary folder, its archive or strings, to the image
// code and checks what ends up in pixels, flags and names. Data added for the archive has to be in
// place before OpenArchives, and tables read from it are loaded only after that. The host hands
// the alias, preload and event-CG tables to the image objects, so a test sets those pointers
// before it runs the tags that need them. Animation is observed by drawing repeatedly and sampling
// one pixel per draw.
const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};

// Member order matters: data is built first and destroyed last, so its file system is current for
// the whole life of the others, and host exists before images takes its address.
class AnimationTableTest : public testing::Test {
 protected:
  void SetUp() override {
    data.WriteFile("a.bmp", SolidBmp(4, 4, kRed));
    data.WriteFile("b.png.bmp", SolidBmp(4, 4, kGreen));
    data.WriteFile("c.bmp", SolidBmp(4, 4, kBlue));
    // After one header row, the second column is the number of compositions a frame stays up: 2, 1
    // and 1. KEY3 is no file name; it reaches c.bmp through the preload list, whose own rows start
    // after three leading lines.
    data.AddData("anim.csv", "frame,frames,picture\r\n0,2,a.bmp\r\n1,1,KEY3\r\n2,1,b.png.bmp\r\n");
    data.AddData(preloadName, "list\r\nnotes\r\npicture,key\r\nc.bmp,KEY3\r\n");
    data.OpenArchives();
    ASSERT_EQ(preload.Load(preloadName.c_str()), 1);
    host.preload = &preload;
    images.Create(6);
    MakeSurface(frame, 1024, 768, {0, 0, 0, 255});
  }
  // The colour at the object's top-left corner after each of `count` compositions.
  std::vector<uint32_t> Play(int count, int x, int y) {
    std::vector<uint32_t> colours;
    for (int i = 0; i < count; ++i) {
      images.Compose(frame);
      colours.push_back(PixelAt(frame, x, y));
    }
    return colours;
  }

  DataFolder data;
  std::string preloadName = sjis(u8"先読みアニメリスト.csv");
  CAnimePreloadList preload;
  TestHost host;
  CImageObjects images{&host};
  CDirectDrawSurface frame;
};

}  // namespace

TEST_F(AnimationTableTest, StopPlaysOnceThenShowsNothing) {
  RunTag(images, u8"<ImageLoad 5, anim.csv, STOP>");
  ImageObject& object = *images.Object(5);
  EXPECT_EQ(object.drawMode, kDrawAnimation);
  EXPECT_TRUE(images.IsAnimating());
  EXPECT_EQ(object.surface->Animation().FrameCount(), 3);
  EXPECT_STREQ(object.surface->FileName(), "anim.csv");
  const uint32_t red = Rgb(255, 0, 0), blue = Rgb(0, 0, 255), green = Rgb(0, 255, 0);
  // The holds of 2, 1 and 1 make four coloured samples. The two zeros after them also show that
  // the old picture does not linger in the frame once the table has ended.
  EXPECT_EQ(Play(6, 0, 0), (std::vector<uint32_t>{red, red, blue, green, 0, 0}));
  EXPECT_FALSE(object.surface->Animation().IsLoaded());
  EXPECT_FALSE(images.AdvanceAnimations()) << "a finished table no longer keeps the composition running";
}

TEST_F(AnimationTableTest, LoopingTableStartsAgainAndUpdateKeepsComposing) {
  // Without STOP the arguments after the file name are a position, so the sample point moves to
  // 100, 200, and the four-step sequence repeats.
  RunTag(images, u8"<ImageLoad 5, anim.csv, 100, 200>");
  const uint32_t red = Rgb(255, 0, 0), blue = Rgb(0, 0, 255), green = Rgb(0, 255, 0);
  std::vector<uint32_t> colours;
  for (int i = 0; i < 8; ++i) {
    images.UpdateFrame(frame);
    colours.push_back(PixelAt(frame, 100, 200));
  }
  EXPECT_EQ(colours, (std::vector<uint32_t>{red, red, blue, green, red, red, blue, green}));
  EXPECT_TRUE(images.IsAnimating());
  // A table whose pictures are all missing plays empty frames without failing.
  data.logLines.clear();
  CAnimationTable table;
  // One row names a missing file and the other an unknown key. Both still count as frames, so the
  // timing of a table survives a lost picture, and users of FrameSurface must expect null.
  table.LoadFromText("x.csv", "h\r\n0,1,none.bmp\r\n1,1,NOKEY\r\n", 1, &preload);
  EXPECT_EQ(table.FrameCount(), 2);
  EXPECT_EQ(table.FrameSurface(0), nullptr);
  EXPECT_EQ(table.FrameSurface(1), nullptr);
}

TEST(EyeAnimationTest, FramesAdvanceSkipEmptyOnesAndStopAtTheRepeatLimit) {
  DataFolder data;
  data.WriteFile("eye.bmp", MakeBmp32(6, 2, [](int x, int) { return x < 2 ? kRed : x < 4 ? kGreen : kBlue; }));
  std::vector<uint8_t> file(CEyeAnimation::kFileSize, 0);
  // Frame records are 28 bytes apart: cell x, y, width and height at 0, 4, 8 and 12, and the hold
  // at 24. A hold of n lasts n + 1 draws, so 1 gives two and 0 gives one. The repeat limit sits at
  // 1124 and the picture name at 1129.
  auto put = [&](size_t at, int32_t v) { std::memcpy(file.data() + at, &v, 4); };
  // frame 0: red cell for 2 draws; frame 1: green cell for 1; frame 2: no width (skipped)
  put(0, 0), put(4, 0), put(8, 2), put(12, 2), put(24, 1);
  put(28, 2), put(32, 0), put(36, 2), put(40, 2), put(52, 0);
  put(56, 4), put(60, 0), put(64, 0), put(68, 2), put(80, 5);
  put(1124, 2);
  std::memcpy(file.data() + 1129, "eye.bmp", 7);

  CEyeAnimation eye;
  ASSERT_EQ(eye.StartFromBytes("eye.dat", file.data(), file.size(), 10, 20), 1);
  EXPECT_FALSE(eye.UsesScreenBlend());
  // A generator that does not blink during the run keeps the sequence plain.
  CRandom random(1);
  // Tries seeds until twelve values in a row avoid the 0 that stands for a blink, more than the
  // eight draws below, then seeds the real generator to replay that sequence. If the blink odds in
  // the eye code change, this probe has to change with them.
  for (uint32_t seed = 1;; ++seed) {
    CRandom probe(seed);
    bool blinks = false;
    for (int i = 0; i < 12; ++i) blinks = blinks || probe.Below(100) == 0;
    if (!blinks) {
      random.Seed(seed);
      break;
    }
  }
  CDirectDrawSurface target;
  std::vector<uint32_t> colours;
  for (int i = 0; i < 8; ++i) {
    // A fresh black target for every draw makes 0 mean that nothing was drawn, not that an old
    // cell is still there.
    MakeSurface(target, 64, 64, {0, 0, 0, 255});
    eye.Draw(target, 5, 5, random);
    // The cell lands at the draw position plus the start offset: 5 + 10 and 5 + 20.
    colours.push_back(PixelAt(target, 15, 25));
  }
  const uint32_t red = Rgb(255, 0, 0), green = Rgb(0, 255, 0);
  // One pass takes three draws and the limit is 2, so six draws show a cell. Frame 2 takes up no
  // draw despite its hold of 5.
  EXPECT_EQ(colours, (std::vector<uint32_t>{red, red, green, red, red, green, 0, 0}));
  EXPECT_FALSE(eye.IsActive());
  EXPECT_EQ(eye.Repeats(), 2);

  // A damaged file starts nothing and names itself in the log.
  EXPECT_EQ(eye.StartFromBytes("broken.dat", file.data(), 100, 0, 0), 0);
  EXPECT_FALSE(eye.IsActive());
  ASSERT_FALSE(data.logLines.empty());
  EXPECT_NE(data.logLines.back().find("broken.dat"), std::string::npos);
}

TEST(EyeAnimationTest, RandomBlinkRestartsAboutOnceInAHundredFrames) {
  std::vector<uint8_t> file(CEyeAnimation::kFileSize, 0);
  auto put = [&](size_t at, int32_t v) { std::memcpy(file.data() + at, &v, 4); };
  put(8, 1), put(24, 0);             // frame 0: shown once
  // The hold is far longer than the loop, so a step from frame 1 back to 0 can only be a blink.
  put(28 + 8, 1), put(52, 1 << 30);  // frame 1: held
  CEyeAnimation eye;
  ASSERT_EQ(eye.StartFromBytes("eye.dat", file.data(), file.size(), 0, 0), 1);
  CRandom random(99);
  int restarts = 0;
  for (int i = 0; i < 20000; ++i) {
    int before = eye.FrameIndex();
    eye.Advance(random);
    if (before == 1 && eye.FrameIndex() == 0) ++restarts;
  }
  // At 1 in 100, 20000 steps give about 200 restarts; the wide limits leave room for chance but
  // catch odds that are off by a factor of two.
  EXPECT_GT(restarts, 120);
  EXPECT_LT(restarts, 280);
}

TEST(EyeAnimationTest, ImageLoadEyeOffsetsAndOff) {
  DataFolder data;
  std::vector<uint8_t> file(CEyeAnimation::kFileSize, 0);
  data.AddData("eye.dat", std::string_view(reinterpret_cast<const char*>(file.data()), file.size()));
  data.OpenArchives();
  TestHost host;
  CImageObjects images(&host);
  images.Create(3);
  RunTag(images, u8"<ImagePos 2, 40, 50>");
  RunTag(images, u8"<ImageLoadEye 2, eye.dat, -, 7>");
  CEyeAnimation& eye = images.Object(2)->surface->Eye();
  EXPECT_TRUE(eye.IsActive());
  // The "-" takes the object's own x of 40 as the offset, while the given 7 wins over its y of 50.
  EXPECT_EQ(eye.OffsetX(), 40);
  EXPECT_EQ(eye.OffsetY(), 7);
  EXPECT_STREQ(eye.FileName(), "eye.dat");
  RunTag(images, u8"<ImageLoadEye 2, off>");
  EXPECT_FALSE(eye.IsActive());
  RunTag(images, u8"<ImageLoadEye 2, eye.dat, 1, 2>");
  RunTag(images, u8"<ImageInit 2>");
  EXPECT_FALSE(eye.IsActive()) << "a reset releases the eye animation";
}

TEST(EventCgTest, ListLookupAndSeenFlags) {
  CEventCgList list;
  std::string longName(40, 'x');
  // Three leading lines are skipped and the name ends at the comma. The empty line stops the list
  // before ev_c.png, and the 40-character name is stored cut to 31.
  list.LoadFromText("title\r\nnote\r\nheader\r\nev_a.png,a\r\nEV_B.PNG\r\n" + longName + "\r\n\r\nev_c.png\r\n");
  EXPECT_EQ(list.Count(), 3) << "the list ends at the first empty line";
  EXPECT_EQ(list.LookupEventCg("ev_a.png"), 0);
  EXPECT_EQ(list.LookupEventCg("ev_b.png"), 1);
  EXPECT_EQ(list.LookupEventCg("ev_c.png"), -1);
  EXPECT_EQ(list.LookupEventCg(longName), -1);
  EXPECT_EQ(list.LookupEventCg(std::string(31, 'x')), 2) << "only the cut name matches";
  EXPECT_EQ(list.LookupEventCg(""), -1);

  std::string many = "a\r\nb\r\nc\r\n";
  for (int i = 0; i < 2100; ++i) many += "p" + std::to_string(i) + ".png\r\n";
  list.LoadFromText(many);
  EXPECT_EQ(list.Count(), 2000);
  list.SetSeen(1999);
  list.SetSeen(2000);
  list.SetSeen(-1);
  EXPECT_TRUE(list.IsSeen(1999));
  // Entry 1999 is bit 7 of byte 249, as 249 * 8 + 7 = 1999. Byte 250 would hold entry 2000, so its
  // zero shows that the index past the end was ignored.
  EXPECT_EQ(list.SeenBytes()[249], 0x80);
  EXPECT_EQ(list.SeenBytes()[250], 0);

  DataFolder data;
  data.WriteFile("p9.png.bmp", SolidBmp(2, 2, kRed));
  list.LoadFromText("a\r\nb\r\nc\r\nx.bmp\r\np9.png.bmp\r\n");
  list.ClearSeen();
  TestHost host;
  host.eventCgs = &list;
  CImageObjects images(&host);
  images.Create(2);
  RunTag(images, u8"<ImageLoad 1, P9.PNG.BMP, 0, 0>");
  // P9.PNG.BMP matches entry 1 regardless of case, which sets bit 1.
  EXPECT_EQ(list.SeenBytes()[0], 0x02);
  RunTag(images, u8"<ImageLoadInit 1, x.bmp, 0, 0>");
  EXPECT_EQ(list.SeenBytes()[0], 0x03) << "a missing picture still counts as shown";
}

TEST(AliasTest, ImageShowsTheRowsPictureAndPart) {
  DataFolder data;
  data.WriteFile("pic.bmp", SolidBmp(100, 200, kRed));
  data.WriteFile("part.bmp", SolidBmp(2, 2, kBlue));
  data.AddData(CImageAliasTable::DefaultFileName(),
               sjis(u8"キー,メモ,画像,パーツ,X,Y\r\n笑顔,smile,pic.bmp,part.bmp,5,6\r\n普通,plain,pic.bmp,,0,0\r\n"
                    u8"欠け,gone,gone.bmp,,0,0\r\n"));
  data.OpenArchives();
  CImageAliasTable aliases;
  ASSERT_EQ(aliases.Load(CImageAliasTable::DefaultFileName()), 1);
  CEventCgList cgs;
  cgs.LoadFromText("a\r\nb\r\nc\r\npic.bmp\r\n");
  TestHost host;
  host.aliases = &aliases;
  host.eventCgs = &cgs;
  CImageObjects images(&host);
  images.Create(3);
  ImageObject& object = *images.Object(1);
  RunTag(images, u8"<Image 1, 笑顔, 中, 2>");
  EXPECT_EQ(object.visible, 1);
  EXPECT_EQ(object.x, 512 - 50);
  EXPECT_EQ(object.y, 768 - 200);
  EXPECT_EQ(object.stack, 2);
  EXPECT_STREQ(object.display.partsFile, "part.bmp");
  EXPECT_EQ(object.effectsOn, 1);
  EXPECT_EQ(PixelAt(object.surface->Effect(), 5, 6), Rgb(0, 0, 255));
  // The flag follows the picture named in the row, pic.bmp, not the key written in the tag.
  EXPECT_TRUE(cgs.IsSeen(0));
  // This row has no part, so the part name and the effects left by the previous row must be
  // cleared.
  RunTag(images, u8"<Image 1, 普通, 10, 10>");
  EXPECT_EQ(object.effectsOn, 0);
  EXPECT_EQ(object.display.partsFile[0], 0);
  // An unknown key changes nothing.
  RunTag(images, u8"<Image 1, 不明, 99, 99>");
  EXPECT_EQ(object.x, 10);
  EXPECT_TRUE(object.surface->Picture().HasPixelMemory());
  // Neither the good rows nor the unknown key may count as a picture problem; only the missing
  // file below does.
  EXPECT_TRUE(host.pictureProblems.empty());
  // A row whose picture is missing shows nothing and tells the host the picture's name.
  RunTag(images, u8"<Image 1, 欠け, 0, 0>");
  EXPECT_FALSE(object.surface->Picture().HasPixelMemory());
  EXPECT_EQ(host.pictureProblems, std::vector<std::string>{"not found gone.bmp"});
}

// An archive entry whose bytes run past the end of its archive is in the index but cannot be read: its
// picture is damaged, where a name in no archive and not on disk is not found.
TEST(PictureProblemTest, DamagedArchiveEntryIsToldApartFromAMissingPicture) {
  DataFolder data;
  std::string bg, error;
  std::string bmp = SolidBmp(64, 64, kRed);
  ASSERT_TRUE(BuildArchive({{"whole.bmp", std::vector<uint8_t>(bmp.begin(), bmp.end())},
                            {"cut.bmp", std::vector<uint8_t>(bmp.begin(), bmp.end())}},
                           0, ArchiveKeySetting(), bg, &error))
      << error;
  // Half a picture, 8219 of 16438 bytes, is cut from the archive's tail. Only the second entry
  // loses data, so whole.bmp must still load.
  data.WriteFile("bg.arc", bg.substr(0, bg.size() - bmp.size() / 2));
  data.OpenArchives();
  TestHost host;
  CImageObjects images(&host);
  images.Create(3);
  RunTag(images, u8"<ImageLoad 0, whole.bmp>");
  RunTag(images, u8"<ImageLoad 1, cut.bmp>");
  RunTag(images, u8"<ImageLoad 2, none.bmp>");
  EXPECT_TRUE(images.Object(0)->surface->Picture().HasPixelMemory());
  EXPECT_EQ(host.pictureProblems, (std::vector<std::string>{"damaged cut.bmp", "not found none.bmp"}));
}

TEST(ThumbnailOverlayTest, OverlaysFollowTheShownPictures) {
  DataFolder data;
  data.WriteFile("ev.bmp", SolidBmp(4, 4, kRed));
  data.WriteFile("other.bmp", SolidBmp(4, 4, kRed));
  // The overlay's grey levels are its alpha: white where the blue byte is 255.
  data.WriteFile("hl.bmp", MakeBmp32(8, 8, [](int x, int) {
                   return x < 4 ? Rgba{0, 0, 255, 255} : Rgba{0, 0, 0, 255};
                 }));
  CThumbnailOverlays overlays;
  overlays.LoadFromText("picture,overlay\r\nEV.BMP,hl.bmp\r\n");
  EXPECT_EQ(overlays.Count(), 1);
  TestHost host;
  CImageObjects images(&host);
  images.Create(3);
  CDirectDrawSurface thumb;
  MakeSurface(thumb, 1024, 768, {0, 0, 0, 255});
  RunTag(images, u8"<ImageLoad 2, other.bmp, 0, 0>");
  // No row names other.bmp, so the thumbnail stays black. The red picture itself is not drawn
  // either: this call adds overlays only.
  overlays.DrawThumbnailOverlays(thumb, images);
  EXPECT_EQ(PixelAt(thumb, 1, 1), 0u);
  RunTag(images, u8"<ImageLoad 1, ev.bmp, 0, 0>");
  overlays.DrawThumbnailOverlays(thumb, images);
  // EV.BMP matches ev.bmp regardless of case. The overlay's left half is opaque white, x = 6 falls
  // in its transparent half and x = 9 lies beyond its 8 columns.
  EXPECT_EQ(PixelAt(thumb, 1, 1), 0xFFFFFFu);
  EXPECT_EQ(PixelAt(thumb, 6, 1), 0u);
  EXPECT_EQ(PixelAt(thumb, 9, 1), 0u);
}

TEST(FaceTest, FollowsTheFaceFile) {
  DataFolder data;
  data.WriteFile("face.bmp", SolidBmp(4, 10, kGreen));
  CFacePicture face;
  face.Sync("face.bmp");
  EXPECT_TRUE(face.IsShown());
  EXPECT_EQ(face.Picture().GetHeight(), 10);
  // An empty name releases the picture in Sync, whereas Set is given the word off for that.
  face.Sync("");
  EXPECT_FALSE(face.Picture().HasPixelMemory());

  CFacePicture own;
  own.Set("face.bmp");
  EXPECT_TRUE(own.IsShown());
  EXPECT_TRUE(own.Picture().HasPixelMemory());
  own.Set("off");
  EXPECT_FALSE(own.IsShown());
  EXPECT_FALSE(own.Picture().HasPixelMemory());
}
