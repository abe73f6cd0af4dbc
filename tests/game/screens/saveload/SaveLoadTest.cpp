// What the save and load screen reads of a save file: the header alone (a file cut after it still shows,
// but cannot be loaded; a shorter one shows as empty), the date as the screen's digits draw it, the
// thumbnail made opaque where it is drawn, and the slot file names.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "game/GameApp.h"
#include "game/SystemSound.h"
#include "game/save/GameSettings.h"
#include "game/save/SaveFile.h"
#include "game/save/SaveFiles.h"
#include "game/screens/ScreenTestUtil.h"
#include "game/screens/dialog/YesNoManager.h"
#include "game/screens/saveload/SaveLoad.h"
#include "platform/AtomicFile.h"
#include "platform/Messages.h"
#include "platform/Sjis.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/headless/InputScript.h"
#include "resource/ArchiveWriter.h"
#include "resource/Descramble.h"
#include "resource/Keys.h"
#include "resource/ResourceTestUtil.h"
#include "script/ScriptTestUtil.h"
#include "script/StateStream.h"
#include "script/message/MessageTestUtil.h"
#include "script/message/WindowFamily.h"

namespace fs = std::filesystem;
using scripttest::S;
using scripttest::World;

namespace {

// For the tests of the files alone: a running story to capture from and a temporary write
// directory. The world is declared before the save files because they are constructed from its
// game.
struct Saves {
  Saves() : world({{"main.txt", S("Page.<KW>\r\n")}}), files(world.game) {
    files.SetWriteDirectory(dir.path());
    world.Start();
    world.Frame(2);
  }
  // Writes the bytes as given, without checking them, so a test can place a file cut at any
  // length. A failed assertion leaves this helper but not the test that called it.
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
  // The page digit comes first and the slot digit second, so page 3, slot 7 is 37.
  EXPECT_EQ(CSaveLoad::SlotFileName(3, 7), "save37.sav");
  EXPECT_EQ(CSaveLoad::SlotFileName(9, 9), "save99.sav");  // the quick save
  // Slot -1 stands for no slot and gives the quick save's name, whatever a page of 0 would
  // suggest.
  EXPECT_EQ(CSaveLoad::SlotFileName(0, -1), "save99.sav");
}

TEST(SaveLoadScreen, HeaderAloneShowsButADamagedBodyCannotBeLoaded) {
  Saves s;
  auto c = std::make_unique<SaveFileContents>();
  s.files.Capture(*c);
  // The fields run from seconds up to the year, with the month counted from 0 and the year from
  // 1900: 2 is March and 112 is 2012. ReadSaveDate() is expected to undo both offsets.
  c->header.date = SaveDate{0, 5, 9, 7, 2, 112};  // 2012/03/07 09:05:00
  std::strcpy(c->header.sceneTitle, "Scene");
  const std::string bytes = SerializeSaveFile(*c);
  // Ten bytes past the header leave the header whole and the body broken, which separates what can
  // be shown from what can be loaded.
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
  // Year 0 is how a date that could not be read is told apart from a real one.
  EXPECT_EQ(s.files.ReadSaveDate("save2.sav").year, 0);

  EXPECT_TRUE(s.files.SaveFileLoadable("save3.sav"));
  EXPECT_FALSE(s.files.SaveFileLoadable("save4.sav"));
}

TEST(SaveLoadScreen, ThumbnailIsDrawnOpaqueIntoItsRectangle) {
  auto header = std::make_unique<SaveHeader>();
  // The thumbnail has three bytes a pixel and no alpha, so drawing it has to supply the opacity
  // checked below.
  for (size_t i = 0; i < header->thumbnail.size(); i += 3) {
    header->thumbnail[i] = 10;       // blue
    header->thumbnail[i + 1] = 20;   // green
    header->thumbnail[i + 2] = 200;  // red
  }
  CDirectDrawSurface slot;
  ASSERT_EQ(slot.Create(CSaveLoad::kSlotWidth, CSaveLoad::kSlotHeight, DDSCAPS_SYSTEMMEMORY, 8888), 0);
  ASSERT_TRUE(CSaveFiles::DrawSaveThumbnail(*header, slot, 0, 0, 128, 96));
  // The rectangle is 128 by 96 from the corner, so (127, 95) is its last pixel and column 128 the
  // first one outside, which must stay transparent.
  EXPECT_EQ(slot.GetAlphaPlane().Row(95)[127], 255);
  EXPECT_EQ(slot.GetAlphaPlane().Row(95)[128], 0);
  uint8_t* p = slot.Lock();
  ASSERT_NE(p, nullptr);
  // The surface keeps blue in the lowest byte and red in the third, the same order as the
  // thumbnail.
  EXPECT_EQ(p[2], 200);
  EXPECT_EQ(p[1], 20);
  EXPECT_EQ(p[0], 10);
  slot.Unlock();
}

// ---- the screen over a story, on a small fake host

namespace {

// The screens' fake host without a frame or a transition runner (the screen changes at once).
struct Host final : screentest::FakeScreenHost {
  explicit Host(CGameMain& game) : FakeScreenHost(game) {
    backBuffer = nullptr;
    transitions = nullptr;
  }
};

// The bytes of the option file's record as the host was last asked to write it; none before.
std::vector<uint8_t> OptionBytes(const Host& host) {
  // With no write yet the result is empty, and WordAt() then gives INT32_MIN, so a test expecting
  // a page or slot fails instead of reading past the end.
  if (host.written.empty()) return {};
  StateWriter out;
  WriteSettingsRecord(out, host.written.back());
  return out.Bytes();
}

// Item n 20 x 20 at (28 (n - 1), 10).
std::string Items() {
  std::string text = "saveload,1\r\nname,value,x,y,w,h,sx0,sy0,sx1,sy1,sx2,sy2,sx3,sy3\r\n";
  // Items count from 1 and leave 8 pixels between them, so a click in the middle of one cannot
  // touch its neighbour: item 3 covers x 56 to 75.
  for (int n = 1; n < CSaveLoad::kItemLimit; ++n)
    text += "i,0," + std::to_string(28 * (n - 1)) + ",10,20,20,0,0,0,0,0,0,0,0\r\n";
  return text;
}

int32_t WordAt(const std::vector<uint8_t>& bytes, size_t offset) {
  // INT32_MIN marks a record too short for the word; it equals none of the pages or slots the
  // tests expect, nor the -1 for no slot.
  if (bytes.size() < offset + 4) return INT32_MIN;
  // The word is little-endian. The bytes are widened to unsigned before shifting, so a set top bit
  // does not overflow, and FF FF FF FF comes back as -1.
  return int32_t(uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 | uint32_t(bytes[offset + 2]) << 16 |
                 uint32_t(bytes[offset + 3]) << 24);
}

class SaveLoadTest : public testing::Test {
 protected:
  // The long wait keeps the story running for the whole test, so it can be covered by the screen
  // and resumed afterwards.
  SaveLoadTest() : world({{"main.txt", "<TW 100000>\r\n"}}), files(world.game) {}

  void SetUp() override {
    std::string lib = Items(), bytes, error;
    std::vector<uint8_t> scrambled(lib.begin(), lib.end());
    // The item table has to be scrambled before it is packed, since the archive's own key is a
    // separate layer on top of it.
    ScrambleBuffer(scrambled.data(), scrambled.size(), LibKeySetting());
    ASSERT_TRUE(BuildArchive({{CSaveLoad::kDefinitionFile, scrambled}}, 0, keys::kDefaultSystemKey, bytes, &error))
        << error;
    std::ofstream(world.data.path() / "sys.arc", std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The directory and the keys must be set before the archives are opened, and the file system
    // is made current once that has succeeded.
    archives.SetBaseDirectory(world.data.path());
    archives.SetKeys(std::string(keys::kDefaultArchiveKey), std::string(keys::kDefaultSystemKey));
    ASSERT_TRUE(archives.OpenArchives());
    CFileSystem::SetCurrent(&archives);
    // The option is read through a function, so a test can change `confirmations` after this setup
    // and the dialog sees the new value.
    host.dialog.SetConfirmationsOption([this] { return confirmations; });
    host.dialog.SetPointer([this] { return host.pointer; });
    files.SetWriteDirectory(dir.path());
    screen.SetHost(&host);
    screen.SetSaveFiles(&files);
    world.Start();
    world.Frame();
  }
  void TearDown() override {
    // The callback and the owner are detached first, so ending the screen here has nothing to call
    // or hand back to. One more frame lets the task list take in the ended tasks before the file
    // system is withdrawn.
    screen.SetEndCallback({});
    screen.SetOwner(nullptr);
    screen.End();
    host.dialog.End();
    world.Frame();
    CFileSystem::SetCurrent(nullptr);
  }

  // Opens over the story (or the title) and runs its first frame.
  void Open(CSaveLoad::Face face, bool fromStory = true) {
    // The owner decides what a load does later: over the title the chosen file is left as a
    // request to be taken. Any earlier opening must have been closed before this.
    ASSERT_TRUE(screen.Open(face, fromStory ? static_cast<CTask&>(world.game) : title));
    world.Frame();
    ASSERT_EQ(screen.State(), CSaveLoad::kRunning);
  }
  void Close() {
    // The right button asks the screen to close, and three frames give it time to leave the task
    // list.
    Send(platform::WM_RBUTTONUP);
    world.Frame(3);
    ASSERT_FALSE(screen.IsRunning());
  }
  void Send(uint32_t message, uintptr_t wParam = 0) { world.hooks.Dispatch(nullptr, message, wParam, 0); }
  // A click on item n, handled in the frame after it.
  void Click(int n) {
    // Aims at the middle of the 20 x 20 item: for item 3, x = 28 * 2 + 10 = 66, and y = 10 + 10.
    host.pointer = {28 * (n - 1) + 10, 20};
    Send(platform::WM_LBUTTONDOWN);
    Send(platform::WM_LBUTTONUP);
    world.Frame();
  }
  // Two clicks on a slot `gap` frames apart, and the frame that acts on an activation.
  void ClickTwice(int slot, int gap = 5) {
    // Click() runs one frame itself, so `gap - 1` more put the second click exactly `gap` frames
    // after the first; with a gap of 1 no frame is added.
    Click(CSaveLoad::kItemFirstSlot + slot);
    world.Frame(gap - 1);
    Click(CSaveLoad::kItemFirstSlot + slot);
    world.Frame();
  }
  void ShowPage(int page) {
    Click(CSaveLoad::kItemFirstTab + page);
    ASSERT_EQ(screen.Page(), page);
  }
  // The open question answered by its keys once it has faded in.
  void Answer(bool yes) {
    ASSERT_TRUE(host.dialog.IsActive());
    // Keys are sent once the dialog has fully faded in, at level 255. The bound of 10 frames keeps
    // a dialog that never gets there from hanging the test.
    for (int i = 0; i < 10 && host.dialog.Level() < 255; ++i) world.Frame();
    // Left selects Yes and Right selects No, whichever was selected before; Return then confirms.
    Send(platform::WM_KEYDOWN, yes ? platform::VK_LEFT : platform::VK_RIGHT);
    Send(platform::WM_KEYDOWN, platform::VK_RETURN);
    Send(platform::WM_KEYUP, platform::VK_RETURN);
    for (int i = 0; i < 20 && host.dialog.IsActive(); ++i) world.Frame();
    ASSERT_FALSE(host.dialog.IsActive());
    // The dialog is gone by now; this frame lets the screen act on the answer.
    world.Frame();
  }
  // A save made now, with a scene title that tells it apart.
  void PutSave(const std::string& name, const char* sceneTitle, size_t cutTo = std::string::npos) {
    // The rest of the save is the story's present state. The title is copied without a length
    // check, so it must fit the header's field. `cutTo` shortens the finished bytes, and its
    // default keeps them whole.
    auto c = std::make_unique<SaveFileContents>();
    files.Capture(*c);
    std::strcpy(c->header.sceneTitle, sceneTitle);
    fs::create_directories(dir.path() / "save");
    ASSERT_TRUE(platform::WriteFileAtomic(dir.path() / "save" / name, SerializeSaveFile(*c).substr(0, cutTo)));
  }
  bool Exists(const std::string& name) const { return fs::exists(dir.path() / "save" / name); }
  std::string TitleOf(const std::string& name) {
    auto header = std::make_unique<SaveHeader>();
    // A missing or cut header gives "(none)", so a test for a title other than "old" is also met
    // by a file that is not there.
    return files.ReadSaveHeader(name, *header) ? header->sceneTitle : "(none)";
  }
  // The slot picture shows a save: its thumbnail is opaque.
  bool Shown(int slot) { return screen.SlotPicture(slot).GetAlphaPlane().Row(10)[10] == 255; }
  // Page and slot as remembered in the settings; (0, -1) means that no slot is remembered.
  std::pair<int, int> LastSaved() const { return {host.settings.LastSavedPage(), host.settings.LastSavedSlot()}; }

  scripttest::World world;
  testsupport::TempDir dir;
  CFileSystem archives;
  CSaveFiles files;
  Host host{world.game};
  // A plain task that plays the title's part as owner; it is never started.
  CTask title;
  CSaveLoad screen;
  bool confirmations = true;
};

TEST_F(SaveLoadTest, TwoClicksWithinTwentyFramesSaveIntoAnEmptySlotAndRememberIt) {
  struct Case {
    int page, slot, gap;
    bool saved;
  };
  // Gaps of 20 and 21 frames stand on either side of the limit. The slots all differ, so each case
  // starts on an empty one.
  const Case cases[] = {{0, 0, 1, true}, {3, 7, 20, true}, {5, 2, 21, false}, {9, 9, 25, false}, {2, 4, 8, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "page " << c.page << " slot " << c.slot << " gap " << c.gap);
    const std::string name = CSaveLoad::SlotFileName(c.page, c.slot);
    // A case that saves leaves its slot remembered, so a case that does not save is compared with
    // this value and not with a fixed one.
    const auto before = LastSaved();
    Open(CSaveLoad::kSave);
    ShowPage(c.page);
    // Drops what earlier cases wrote, so that the checks below see what these two clicks caused.
    host.written.clear();
    ClickTwice(c.slot, c.gap);
    EXPECT_FALSE(host.dialog.IsActive()) << "an empty slot asks nothing";
    EXPECT_EQ(Exists(name), c.saved);
    EXPECT_EQ(Shown(c.slot), c.saved) << "the page is drawn again";
    if (c.saved) {
      EXPECT_EQ(LastSaved(), std::make_pair(c.page, c.slot));
      // The record holds the page at byte 112 and the slot at byte 116; both are read from the
      // serialized bytes and so test the layout as well.
      EXPECT_EQ(WordAt(OptionBytes(host), 112), c.page) << "the option file at once";
      EXPECT_EQ(WordAt(OptionBytes(host), 116), c.slot);
    } else {
      EXPECT_EQ(LastSaved(), before);
      EXPECT_TRUE(host.written.empty());
    }
    Close();
  }
  EXPECT_TRUE(world.game.IsRunning()) << "the story goes on";
}

TEST_F(SaveLoadTest, SavingOverAFileAsksWhenConfirmationsAreOn) {
  struct Case {
    bool confirmations, yes, rewritten;
  };
  const Case cases[] = {{true, true, true}, {true, false, false}, {false, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "confirmations " << c.confirmations << " yes " << c.yes);
    confirmations = c.confirmations;
    // Put back for each case, since the one before may have replaced it.
    PutSave("save3.sav", "old");
    Open(CSaveLoad::kSave);
    ClickTwice(3);
    if (c.confirmations) {
      ASSERT_TRUE(host.dialog.IsActive());
      EXPECT_EQ(host.dialog.Type(), CYesNoManager::kOverwrite);
      // Three frames go by with the question open, so a write made too early would show.
      world.Frame(3);
      EXPECT_EQ(TitleOf("save3.sav"), "old") << "nothing is written before the answer";
      Answer(c.yes);
    } else {
      EXPECT_FALSE(host.dialog.IsActive());
    }
    // A save made by the screen carries the story's own scene title, so any title but "old" means
    // the file was replaced.
    EXPECT_EQ(TitleOf("save3.sav") != "old", c.rewritten);
    EXPECT_EQ(LastSaved() == std::make_pair(0, 3), c.rewritten);
    Close();
    // Forgets the slot again; otherwise the case answered with No would find (0, 3) left from the
    // case before it.
    host.settings.SetLastSaved(0, -1);
  }
}

TEST_F(SaveLoadTest, DeleteWithConfirmationsOffRemovesTheFileAndTheSlotWrittenLast) {
  confirmations = false;
  Open(CSaveLoad::kSave);
  ShowPage(1);
  // Slot 3 is saved first and slot 4 second, so one deletion below hits a slot that is not
  // remembered and the other hits the one that is.
  ClickTwice(3);
  ClickTwice(4);
  ASSERT_TRUE(Exists("save13.sav"));
  ASSERT_TRUE(Exists("save14.sav"));
  ASSERT_EQ(LastSaved(), std::make_pair(1, 4));

  Click(CSaveLoad::kItemFirstDelete + 3);
  world.Frame();
  EXPECT_FALSE(Exists("save13.sav")) << "at once";
  EXPECT_FALSE(Shown(3));
  EXPECT_EQ(LastSaved(), std::make_pair(1, 4)) << "not the slot written last";
  Click(CSaveLoad::kItemFirstDelete + 4);
  world.Frame();
  EXPECT_FALSE(Exists("save14.sav"));
  // Deleting the remembered slot must also forget it, or the next opening would select a slot
  // whose file is gone.
  EXPECT_EQ(LastSaved(), std::make_pair(0, -1));
  Close();
  // The deletion changes the settings in memory, and the record reaches the host by the time the
  // screen has closed.
  EXPECT_EQ(WordAt(OptionBytes(host), 112), 0) << "the option file when the screen closes";
  EXPECT_EQ(WordAt(OptionBytes(host), 116), -1);

  Open(CSaveLoad::kSave);
  EXPECT_EQ(screen.Page(), 0) << "the next opening starts on page 0";
  EXPECT_EQ(screen.SelectedSlot(), -1);
}

TEST_F(SaveLoadTest, PreviousAndNextPagesWrapAround) {
  struct Case {
    int from, item, to;
  };
  const Case cases[] = {{0, CSaveLoad::kItemPrevious, 9},
                        {9, CSaveLoad::kItemNext, 0},
                        {4, CSaveLoad::kItemPrevious, 3},
                        {4, CSaveLoad::kItemNext, 5}};
  // The two saves sit in different slots, 0 and 5, so the pictures tell which page was drawn.
  // Pages 3 and 5 have neither.
  PutSave("save0.sav", "page 0");
  PutSave("save95.sav", "page 9");
  Open(CSaveLoad::kLoad);
  for (const Case& c : cases) {
    // Each case sets its own starting page, so the order of the cases does not matter.
    ShowPage(c.from);
    Click(c.item);
    EXPECT_EQ(screen.Page(), c.to) << "from " << c.from;
    EXPECT_EQ(Shown(0), c.to == 0) << "the new page is rendered";
    EXPECT_EQ(Shown(5), c.to == 9);
  }
}

TEST_F(SaveLoadTest, TheQuickSaveIsSlotNineOfPageNine) {
  confirmations = false;
  ASSERT_TRUE(files.QuickSave());
  Open(CSaveLoad::kSave);
  // The page it opens on has no save, which shows that the quick save does not turn up outside
  // page 9.
  for (int k = 0; k < CSaveLoad::kSlots; ++k) EXPECT_FALSE(Shown(k)) << k;
  ShowPage(9);
  for (int k = 0; k < CSaveLoad::kSlots; ++k) EXPECT_EQ(Shown(k), k == 9) << k;
  // Marks the file behind the open page with a known title; with confirmations off, the double
  // click below replaces it without asking.
  PutSave("save99.sav", "quick");
  ClickTwice(9);
  EXPECT_NE(TitleOf("save99.sav"), "quick") << "saving there replaces the quick save";
  EXPECT_EQ(LastSaved(), std::make_pair(9, 9));
}

TEST_F(SaveLoadTest, ADamagedSaveShowsButCannotBeLoaded) {
  confirmations = false;
  PutSave("save0.sav", "damaged", kSaveHeaderBytes + 10);
  PutSave("save1.sav", "whole");
  // Both owners are tried because a failed load must leave the screen open over either of them.
  for (bool fromStory : {true, false}) {
    SCOPED_TRACE(fromStory ? "from the story" : "from the title");
    Open(CSaveLoad::kLoad, fromStory);
    EXPECT_TRUE(Shown(0)) << "its header is whole";
    ClickTwice(0);
    world.Frame(2);
    EXPECT_TRUE(screen.IsRunning()) << "the screen stays open";
    EXPECT_EQ(screen.State(), CSaveLoad::kRunning);
    // A request left here would make the title load a file already known to be broken.
    EXPECT_TRUE(screen.TakeLoadRequest().empty());
    EXPECT_TRUE(world.logs.Logged("save0.sav")) << "the damaged file is named";
    if (fromStory) {
      Close();
    } else {
      // The same screen goes straight on to the good save, so the failed attempt must not have
      // left it stuck.
      ClickTwice(1);
      world.Frame(2);
      EXPECT_FALSE(screen.IsRunning()) << "a whole save closes the screen";
      // Over the title the screen hands on the file name instead of loading the save itself.
      EXPECT_EQ(screen.TakeLoadRequest(), "save1.sav");
    }
  }
}

TEST_F(SaveLoadTest, OneClickOnAChosenSlotAfterOpeningOrSwitchingDoesNotActivateIt) {
  // Each time the slot was clicked a few frames before: the opening, the page or the face switch must
  // not count that click as the first half of a double click. Page 12 and slot 15 from a damaged option
  // file are held to page 9, slot 9.
  enum How { kReopened, kPageChanged, kFaceChanged };
  struct Case {
    int page, slot;
    How how;
  };
  const Case cases[] = {{2, 4, kReopened}, {2, 4, kPageChanged}, {2, 4, kFaceChanged}, {12, 15, kReopened}};
  confirmations = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << c.how << " page " << c.page);
    // The values go straight into the record, as reading an option file would put them there, so
    // 12 and 15 arrive unlimited.
    host.settings.EditRecord().lastSavedPage = c.page;
    host.settings.EditRecord().lastSavedSlot = c.slot;
    // The expected limits are worked out here: page 12 and slot 15 both become 9.
    const int slot = std::min(c.slot, 9);
    Open(CSaveLoad::kSave);
    EXPECT_EQ(screen.Page(), std::min(c.page, 9));
    EXPECT_EQ(screen.SelectedSlot(), slot);
    // The slot is selected already, so this single click is the possible first half of a double
    // click that the next step must cancel.
    Click(CSaveLoad::kItemFirstSlot + slot);
    if (c.how == kReopened) {
      Close();
      Open(CSaveLoad::kSave);
    } else if (c.how == kPageChanged) {
      ShowPage(5);
    } else {
      // The two face clicks take two frames, well inside the limit of 20, so the earlier click
      // would still count if the switch did not clear it.
      Click(CSaveLoad::kItemLoadFace);
      Click(CSaveLoad::kItemSaveFace);
      ASSERT_EQ(screen.CurrentFace(), CSaveLoad::kSave);
    }
    ASSERT_EQ(screen.SelectedSlot(), slot);
    // Taken after the change, because the page may be a new one: with the page changed to 5, slot
    // 4 is save54.sav.
    const std::string name = CSaveLoad::SlotFileName(screen.Page(), slot);
    Click(CSaveLoad::kItemFirstSlot + slot);
    world.Frame(2);
    EXPECT_FALSE(Exists(name)) << "one click only chooses";
    // This click comes three frames after the last: one from Click() and two more.
    Click(CSaveLoad::kItemFirstSlot + slot);
    world.Frame();
    EXPECT_TRUE(Exists(name)) << "the second click within 20 frames saves";
    Close();
    // Several cases use page 2, slot 4, and a file left there would break the next case's check
    // that nothing exists yet.
    fs::remove(dir.path() / "save" / name);
  }
}

TEST_F(SaveLoadTest, ALongSceneTitleIsCutAtAWholeCharacterInsideTheFrame) {
  // The ellipsis is one double-byte character, which is why two bytes are taken off the end below.
  const std::string ellipsis = "\x81\x63", wide = sjis(u8"丘"), a27(27, 'A');
  struct Case {
    std::string title;
    bool cut;
  };
  const Case cases[] = {{"Short", false},
                        {a27, false},  // ends just inside
                        {a27 + "A", true},
                        {std::string(60, 'W'), true},
                        {[&] {
                           std::string t;
                           for (int i = 0; i < 20; ++i) t += wide;
                           return t;
                         }(),
                         true},
                        {[&] {
                           // The single byte in front moves every following character to an odd
                           // offset, so a cut at an even byte count would split one.
                           std::string t = "A";  // the double-byte characters at odd offsets
                           for (int i = 0; i < 20; ++i) t += wide;
                           return t;
                         }(),
                         true}};
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title.size());
    const std::string fitted = CSaveLoad::FitSceneTitle(c.title);
    if (!c.cut) {
      EXPECT_EQ(fitted, c.title);
    } else {
      ASSERT_GE(fitted.size(), ellipsis.size());
      EXPECT_EQ(fitted.substr(fitted.size() - 2), ellipsis);
      const std::string kept = fitted.substr(0, fitted.size() - 2);
      // What is left before the ellipsis must be an unchanged beginning of the title.
      EXPECT_EQ(c.title.compare(0, kept.size(), kept), 0);
      // Walks over the kept text by whole characters, two bytes after a lead byte. A split
      // character makes the walk overshoot: with the leading "A" and 24 bytes kept it would go
      // from 23 to 25.
      size_t i = 0;
      while (i < kept.size()) i += platform::IsSjisLead(c.title[i]) ? 2 : 1;
      EXPECT_EQ(i, kept.size()) << "no character is split";
    }
    // The titles go into slots 0 to 5 of page 0 before the screen opens, since the page is drawn
    // from the files at that point.
    PutSave(CSaveLoad::SlotFileName(0, k++), c.title.c_str());
  }
  ASSERT_TRUE(world.game.Get<CWindowFamily>().Renderer().LoadFont(msgtest::kFontFile));
  Open(CSaveLoad::kLoad);
  for (k = 0; k < int(std::size(cases)); ++k) {
    const CAlphaPlane& alpha = screen.SlotPicture(k).GetAlphaPlane();
    // Stays -1 when nothing is drawn. The first check below would then pass, but the second fails
    // for the titles that were cut.
    int last = -1;  // the rightmost column the title reaches
    for (int y = CSaveLoad::kTitleY; y < CSaveLoad::kSlotHeight; ++y)
      for (int x = CSaveLoad::kTitleLeft; x < CSaveLoad::kSlotWidth; ++x)
        if (alpha.Row(y)[x]) last = std::max(last, x);
    EXPECT_LT(last, CSaveLoad::kTitleRight) << "slot " << k;
    if (cases[k].cut) {
      // A cut title must come within 30 columns of the edge, so cutting far too much is caught as
      // well as cutting too little.
      EXPECT_GT(last, CSaveLoad::kTitleRight - 30) << "slot " << k << ": cut no earlier than needed";
    }
  }
}

// ---- the return to the title in the whole game on the headless backend

std::vector<uint8_t> ScrambledLib(const std::string& text) {
  std::vector<uint8_t> bytes(text.begin(), text.end());
  // The buffer is scrambled in place, and its length stays that of the text.
  ScrambleBuffer(bytes.data(), bytes.size(), LibKeySetting());
  return bytes;
}

// A story that waits, the title's START at (100, 100) to (300, 140) and the screen's items as above; the
// keys: 2 left button and 4 Return decide, 27 F12 the title, 28 S the save screen.
void WriteGame(const fs::path& dir) {
  const std::string story = "<TW 100000>\r\n";
  // The story and the variables are packed with the archive key, while the item tables and the key
  // table go into sys.arc under the system key.
  restest::WriteFile(dir / "msg.arc",
                     restest::MakeArchive({{"main.txt", std::vector<uint8_t>(story.begin(), story.end())}}, false,
                                          keys::kDefaultArchiveKey));
  const std::string variables = scripttest::DefaultVariables();
  restest::WriteFile(dir / "dat.arc",
                     restest::MakeArchive({{"variable.csv", std::vector<uint8_t>(variables.begin(), variables.end())}},
                                          false, keys::kDefaultArchiveKey));
  std::string keyTable = "key,action\r\n";
  // All 36 slots need a row, since an action belongs to a key by its position; slots without one
  // get an empty action.
  for (int slot = 0; slot < 36; ++slot)
    keyTable += "k," +
                sjis(slot == 2 || slot == 4 ? u8"決定"
                     : slot == 27           ? u8"タイトルへ戻る"
                     : slot == 28           ? u8"セーブ"
                                            : u8"") +
                "\r\n";
  std::string titleItems = "title,1\r\ncolumns\r\n";
  // Twelve items share six positions: n = 1 and n = 7 both start at y = 100, and the rows are 50
  // apart.
  for (int n = 1; n <= 12; ++n)
    titleItems +=
        "i," + std::to_string(n) + ",100," + std::to_string(100 + 50 * ((n - 1) % 6)) + ",200,40,0,0,0,0,0,0,0,0\r\n";
  restest::WriteFile(dir / "sys.arc", restest::MakeArchive({{"system2.lib", ScrambledLib(keyTable)},
                                                            {"system4.lib", ScrambledLib(titleItems)},
                                                            {CSaveLoad::kDefinitionFile, ScrambledLib(Items())}},
                                                           false, keys::kDefaultSystemKey));
}

TEST(SaveLoadInGameTest, TheReturnToTheTitleAskedWhileTheScreenIsOpen) {
  struct Seen {
    bool screen = false, title = false, story = false, dialog = false;
    int titleState = -1;
  };
  struct Case {
    const char* answer;
    bool toTitle;
  };
  const Case cases[] = {{"left", true}, {"right", false}};
  // Each answer gets its own backend, clock and directory, so the second run starts the game
  // afresh.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    platform::HeadlessBackend backend;
    backend.printBoxes = false;
    platform::SetCurrentBackend(&backend);
    platform::VirtualClock clock{1000};
    testsupport::TempDir dir;
    WriteGame(dir.path());
    platform::InputScript input;
    std::string error;
    // Each line starts with the frame at which its input is due. The click at (200, 120) is inside
    // START; the answer is chosen at 170 and confirmed at 172, well after the question of frame
    // 150.
    ASSERT_TRUE(input.Parse(std::string("40 click 200 120\n"  // START
                                        "100 key s\n"         // the save screen
                                        "150 key f12\n"       // back to the title?
                                        "170 key ") +
                                c.answer + "\n172 key return\n",
                            &error))
        << error;
    std::vector<Seen> seen;
    {
      // The application lives in this inner block, so it is destroyed while the backend it uses is
      // still the current one.
      CGameApp app(backend, clock, GamePaths{dir.path(), dir.path()});
      // Init() runs the game itself and returns at this limit, which leaves time after the answer
      // for the change of screen to finish.
      app.SetFrameLimit(240);
      backend.inputSource = [&](platform::MessageQueue& queue) {
        // The state is noted before the new input is posted, so an entry shows the effect of
        // earlier frames alone. The input looked up is that of the coming frame, hence the + 1.
        seen.push_back({app.SaveLoadScreen().IsRunning(), app.TitleScreen().IsRunning(), app.GameMain().IsRunning(),
                        app.Dialog().IsActive(), app.TitleScreen().State()});
        input.PostDue(app.FrameCount() + 1, queue);
      };
      EXPECT_TRUE(app.Init(AppInitParams{}));
      // The function refers to the application, so it is removed before that goes.
      backend.inputSource = nullptr;
    }
    platform::SetCurrentBackend(nullptr);
    // Guards the fixed indices below, the highest of which is 230.
    ASSERT_GT(seen.size(), 230u);
    // The samples lie between the inputs: 90 after START, 140 after S, 165 after F12 but before
    // the answer, 230 after everything.
    EXPECT_TRUE(seen[90].story);
    EXPECT_TRUE(seen[140].screen);
    EXPECT_FALSE(seen[140].story) << "the story waits for the screen";
    EXPECT_TRUE(seen[165].dialog) << "F12 asks over the screen";
    EXPECT_TRUE(seen[165].screen);
    const Seen& end = seen[230];
    EXPECT_FALSE(end.dialog);
    // Yes closes the save screen in favour of the title; No leaves it open as it was, so exactly
    // one of the two is running.
    EXPECT_EQ(end.screen, !c.toTitle);
    EXPECT_EQ(end.title, c.toTitle);
    EXPECT_FALSE(end.story) << "the story neither resumed nor left waiting";
    if (c.toTitle) {
      // Running is not enough: the title must also have reached its menu by then.
      EXPECT_EQ(end.titleState, CTitle::kMenu);
    }
  }
}

}  // namespace
