// What the save and load screen reads of a save file: the header alone (a file cut after it still shows,
// but cannot be loaded; a shorter one shows as empty), the date as the screen's digits draw it, the
// thumbnail made opaque where it is drawn, and the slot file names.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "TestSupport.h"
#include "game/save/SaveFile.h"
#include "game/save/SaveFiles.h"
#include "game/screens/saveload/SaveLoad.h"
#include "platform/AtomicFile.h"
#include "script/ScriptTestUtil.h"

namespace fs = std::filesystem;
using scripttest::S;
using scripttest::World;

namespace {

struct Saves {
  Saves() : world({{"main.txt", S("Page.<KW>\r\n")}}), files(world.game) {
    files.SetWriteDirectory(dir.path());
    world.Start();
    world.Frame(2);
  }
  void Put(const std::string& name, const std::string& bytes) {
    fs::create_directories(dir.path() / "save");
    ASSERT_TRUE(platform::WriteFileAtomic(dir.path() / "save" / name, bytes));
  }
  World world;
  testsupport::TempDir dir;
  CSaveFiles files;
};

}  // namespace

TEST(SaveLoadScreen, SlotFilesAreNumberedByPageAndSlot) {
  EXPECT_EQ(CSaveLoad::SlotFileName(0, 0), "save0.sav");
  EXPECT_EQ(CSaveLoad::SlotFileName(3, 7), "save37.sav");
  EXPECT_EQ(CSaveLoad::SlotFileName(9, 9), "save99.sav");  // the quick save
  EXPECT_EQ(CSaveLoad::SlotFileName(0, -1), "save99.sav");
}

TEST(SaveLoadScreen, HeaderAloneShowsButADamagedBodyCannotBeLoaded) {
  Saves s;
  auto c = std::make_unique<SaveFileContents>();
  s.files.Capture(*c);
  c->header.date = SaveDate{0, 5, 9, 7, 2, 112};  // 2012/03/07 09:05:00
  std::strcpy(c->header.sceneTitle, "Scene");
  const std::string bytes = SerializeSaveFile(*c);
  s.Put("save1.sav", bytes.substr(0, kSaveHeaderBytes + 10));  // the body cut short
  s.Put("save2.sav", bytes.substr(0, kSaveHeaderBytes - 1));   // not even the header
  s.Put("save3.sav", bytes);

  auto header = std::make_unique<SaveHeader>();
  EXPECT_TRUE(s.files.ReadSaveHeader("save1.sav", *header));
  const CSaveFiles::Date date = s.files.ReadSaveDate("save1.sav");
  EXPECT_EQ(date.year, 2012);
  EXPECT_EQ(date.month, 3);
  EXPECT_EQ(date.day, 7);
  EXPECT_EQ(date.hour, 9);
  EXPECT_EQ(date.minute, 5);
  EXPECT_FALSE(s.files.SaveFileLoadable("save1.sav"));
  EXPECT_FALSE(s.files.LoadSaveFile("save1.sav"));

  EXPECT_TRUE(s.files.SaveFileExists("save2.sav"));
  EXPECT_FALSE(s.files.ReadSaveHeader("save2.sav", *header));
  EXPECT_EQ(s.files.ReadSaveDate("save2.sav").year, 0);

  EXPECT_TRUE(s.files.SaveFileLoadable("save3.sav"));
  EXPECT_FALSE(s.files.SaveFileLoadable("save4.sav"));
}

TEST(SaveLoadScreen, ThumbnailIsDrawnOpaqueIntoItsRectangle) {
  auto header = std::make_unique<SaveHeader>();
  for (size_t i = 0; i < header->thumbnail.size(); i += 3) {
    header->thumbnail[i] = 10;       // blue
    header->thumbnail[i + 1] = 20;   // green
    header->thumbnail[i + 2] = 200;  // red
  }
  CDirectDrawSurface slot;
  ASSERT_EQ(slot.Create(CSaveLoad::kSlotWidth, CSaveLoad::kSlotHeight, DDSCAPS_SYSTEMMEMORY, 8888), 0);
  ASSERT_TRUE(CSaveFiles::DrawSaveThumbnail(*header, slot, 0, 0, 128, 96));
  EXPECT_EQ(slot.GetAlphaPlane().Row(95)[127], 255);
  EXPECT_EQ(slot.GetAlphaPlane().Row(95)[128], 0);
  uint8_t* p = slot.Lock();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[2], 200);
  EXPECT_EQ(p[1], 20);
  EXPECT_EQ(p[0], 10);
  slot.Unlock();
}
