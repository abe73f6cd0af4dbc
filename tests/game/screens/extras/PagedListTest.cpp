// The paged list files of the CG gallery, the scene replay and the animation mode as tables: where pages
// start and the list ends, skipped entries, empty slots, unlock kinds, the names kept and the unlock
// rules.
#include "game/screens/extras/PagedList.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/Sjis.h"
#include "script/VariableStore.h"
#include "script/image/EventCgList.h"

namespace {

// Three header lines, then the given lines (UTF-8, CR LF).
std::string List(std::initializer_list<const char8_t*> lines) {
  // These three lines are never entries: the "header lines only" case below reads nothing from
  // them, so the first line a case gives is the first that can fill a slot.
  std::u8string text = u8"list,1\r\nnote\r\nlabel,n,target,kind,names\r\n";
  for (const char8_t* line : lines) text += std::u8string(line) + u8"\r\n";
  // The cases are typed in UTF-8, but the loader gets Shift-JIS, so marks such as 【 and kinds such
  // as フラグ must be converted before it sees them.
  return sjis(text);
}

// The picture numbers of a page, 0 for a slot no line filled.
std::vector<int> Numbers(const CPagedList& list, int page) {
  std::vector<int> out;
  // The slot count comes from the list's own layout, so an expected row must be exactly that long:
  // 10 numbers for the CG gallery, 6 for the scene replay, 8 for the animation mode.
  for (int slot = 0; slot < list.Layout().entriesPerPage; ++slot) {
    const PagedEntry& e = list.Entry(page, slot);
    // A line numbered 0 would look the same as an unfilled slot, so the cases number their entries
    // from 1.
    out.push_back(e.read ? e.pictureNumber : 0);
  }
  return out;
}

TEST(PagedListTest, PagesStartAtTheMarkAndTheListEndsWhereTheScreenSays) {
  struct Case {
    const char* what;
    PagedListKind kind;
    std::string text;
    // One row for each page to compare, from page 0 on; pages without a row are not checked. A row
    // of zeros is a real expectation: after the eleventh CG entry, page 1 must stay empty although
    // a mark and a,12 follow.
    std::vector<std::vector<int>> pages;
  } cases[] = {
      {"CG: a mark first leaves page 0 empty",
       PagedListKind::kCgGallery,
       List({u8"【1】", u8"a,1,x,フラグ", u8"b,2,x,フラグ"}),
       {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {1, 2, 0, 0, 0, 0, 0, 0, 0, 0}}},
      {"CG: the fifth mark ends the list",
       PagedListKind::kCgGallery,
       List({u8"a,1,x", u8"【", u8"a,2,x", u8"【", u8"a,3,x", u8"【", u8"a,4,x", u8"【", u8"a,5,x", u8"【", u8"a,6,x"}),
       {{1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {2, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {3, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {4, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {5, 0, 0, 0, 0, 0, 0, 0, 0, 0}}},
      {"CG: an eleventh entry ends the list",
       PagedListKind::kCgGallery,
       List({u8"a,1", u8"a,2", u8"a,3", u8"a,4", u8"a,5", u8"a,6", u8"a,7", u8"a,8", u8"a,9", u8"a,10", u8"a,11",
             u8"【", u8"a,12"}),
       {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}},
      {"scene: a seventh entry is skipped and reading goes on",
       PagedListKind::kSceneReplay,
       List({u8"a,1", u8"a,2", u8"a,3", u8"a,4", u8"a,5", u8"a,6", u8"a,7", u8"【", u8"a,8", u8"【", u8"a,9"}),
       {{1, 2, 3, 4, 5, 6}, {8, 0, 0, 0, 0, 0}}},
      {"anime: the first mark ends the list; a ninth entry is skipped",
       PagedListKind::kAnimeMode,
       List({u8"a,1", u8"a,2", u8"a,3", u8"a,4", u8"a,5", u8"a,6", u8"a,7", u8"a,8", u8"a,9", u8"【", u8"a,10"}),
       {{1, 2, 3, 4, 5, 6, 7, 8}}},
      {"header lines only", PagedListKind::kSceneReplay, List({}), {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}}},
  };
  for (const Case& c : cases) {
    CPagedList list(c.kind);
    list.LoadFromText(c.text);
    for (size_t page = 0; page < c.pages.size(); ++page)
      EXPECT_EQ(Numbers(list, int(page)), c.pages[page]) << c.what << ", page " << page;
  }
}

TEST(PagedListTest, FieldsOfAnEntrySlotsKindsAndNames) {
  CPagedList cg(PagedListKind::kCgGallery);
  // The six lines take slots 0 to 5 in order, whatever their number field says. The blank fifth
  // line uses up slot 4, so e,-3 lands in slot 5 and slot 6 stays unread.
  cg.LoadFromText(List({u8"a,1,×,フラグ,G_a", u8"b,2,全部,ＣＳＶ参照,p1.bmp,p2.bmp,,p3.bmp",
                        u8"c,3,s.txt,フラグ,G_a,G_b", u8"d,4,x,なにか,G_c", u8"", u8"e,-3,y,ＣＳＶ参照"}));
  // The × line still takes its slot, which is why the 全部 line is found in slot 1 and not in slot
  // 0.
  EXPECT_FALSE(cg.Entry(0, 0).InUse()) << "× is an empty slot";
  const PagedEntry& all = cg.Entry(0, 1);
  EXPECT_TRUE(all.InUse());
  EXPECT_EQ(all.unlock, PagedEntry::Unlock::kPicture);
  EXPECT_TRUE(all.ShowsAll());
  EXPECT_EQ(all.names, (std::vector<std::string>{"p1.bmp", "p2.bmp"})) << "names stop at the first empty field";
  EXPECT_EQ(cg.Entry(0, 2).target, "s.txt");
  EXPECT_EQ(cg.Entry(0, 2).names.size(), 2u);
  EXPECT_EQ(cg.Entry(0, 3).unlock, PagedEntry::Unlock::kFlag) << "any other kind is a flag entry";
  EXPECT_TRUE(cg.Entry(0, 4).read) << "a blank line is an entry";
  EXPECT_TRUE(cg.Entry(0, 4).target.empty());
  EXPECT_EQ(cg.Entry(0, 5).pictureNumber, -3);
  EXPECT_FALSE(cg.Entry(0, 6).read);
  // Entry may be asked for a page or slot that does not exist, negative ones included; the answer
  // is an unread entry, not a failure.
  EXPECT_FALSE(cg.Entry(7, 0).read) << "outside the pages";
  EXPECT_FALSE(cg.Entry(0, -1).read);

  // Only the CG gallery has picture entries.
  CPagedList scene(PagedListKind::kSceneReplay);
  // The same kind text that gave kPicture in the CG gallery above gives kFlag here, so the list
  // kind decides together with the field.
  scene.LoadFromText(List({u8"a,1,s.txt,ＣＳＶ参照,G_a"}));
  EXPECT_EQ(scene.Entry(0, 0).unlock, PagedEntry::Unlock::kFlag);
}

TEST(PagedListTest, NamesAreBoundedAndCutWholeCharacters) {
  std::string many = "a,1,t,x";
  // Names begin at the fifth field, so n0 is the first name and a limit of 100 keeps n0 to n99.
  for (int n = 0; n < 150; ++n) many += ",n" + std::to_string(n);
  // 130 two-byte characters: 260 bytes, cut to 258 (259 would split a character).
  std::string longName;
  for (int k = 0; k < 130; ++k) longName += sjis(u8"あ");
  // The long name is both the target and the first name of the second line, so one entry tests the
  // cut on both fields.
  const std::string text = sjis(u8"l,1\r\nx\r\nx\r\n") + many + "\r\na,2," + longName + ",x," + longName + "\r\n";
  CPagedList cg(PagedListKind::kCgGallery), scene(PagedListKind::kSceneReplay);
  cg.LoadFromText(text);
  scene.LoadFromText(text);
  // Both lists read the same text; the name limit depends on the list kind, and names beyond it
  // are dropped while the entry itself stays.
  EXPECT_EQ(cg.Entry(0, 0).names.size(), 100u);
  EXPECT_EQ(scene.Entry(0, 0).names.size(), 20u);
  EXPECT_EQ(cg.Entry(0, 0).names.back(), "n99");
  EXPECT_EQ(cg.Entry(0, 1).target.size(), 258u);
  EXPECT_EQ(cg.Entry(0, 1).names.at(0), longName.substr(0, 258));
}

TEST(PagedListTest, UnlockRules) {
  VariableStore vars;
  // Without these definitions every flag would count as missing and the cases expecting false
  // would pass for the wrong reason, so a failed load stops the test.
  ASSERT_NE(0, vars.LoadDefinitionsFromMemory(
                   sjis(u8"t,n,v,min,max\r\nINT,G_one,1,0,9\r\nINT,G_two,2,0,9\r\nINT,G_zero,0,0,9\r\n"
                        u8"STR,G_text,1\r\n")));
  CEventCgList cgs;
  // Three header lines come first here too, so seen.bmp has index 0, unseen.bmp 1 and also.bmp 2;
  // only index 1 stays unseen.
  cgs.LoadFromText("h\r\nh\r\nh\r\nseen.bmp\r\nunseen.bmp\r\nalso.bmp\r\n");
  cgs.SetSeen(0);
  cgs.SetSeen(2);
  struct Case {
    const char8_t* line;
    bool unlocked;
  } cases[] = {
      {u8"a,1,s.txt,フラグ,G_one", true},
      {u8"a,1,s.txt,フラグ,G_two", false},  // only the value 1 unlocks
      {u8"a,1,s.txt,フラグ,G_zero,G_missing,G_text,G_one", true},
      {u8"a,1,s.txt,フラグ,G_zero,G_missing,G_text", false},
      {u8"a,1,s.txt,フラグ", false},
      {u8"a,1,×,フラグ,G_one", false},  // an empty slot is never chosen
      {u8"a,1,v,ＣＳＶ参照,unseen.bmp,SEEN.BMP", true},
      {u8"a,1,v,ＣＳＶ参照,unseen.bmp,nolist.bmp", false},
      {u8"a,1,全部,ＣＳＶ参照,seen.bmp,also.bmp", true},
      {u8"a,1,全部,ＣＳＶ参照,seen.bmp,unseen.bmp,also.bmp", false},
  };
  // One good name is enough, and unknown or text variables before it do not stop the search. With
  // 全部 every picture must be seen. SEEN.BMP unlocks through seen.bmp, so letter case does not
  // matter.
  for (const Case& c : cases) {
    CPagedList list(PagedListKind::kCgGallery);
    list.LoadFromText(List({c.line}));
    EXPECT_EQ(IsUnlocked(list.Entry(0, 0), vars, cgs), c.unlocked) << platform::SjisToUtf8(sjis(c.line));
  }
}

TEST(PagedListTest, FileNamesAndAMissingFile) {
  EXPECT_EQ(CPagedList::FileName(PagedListKind::kCgGallery, 1), sjis(u8"CGリストグループ1.csv"));
  EXPECT_EQ(CPagedList::FileName(PagedListKind::kSceneReplay, 1), sjis(u8"回想リストグループ1.csv"));
  EXPECT_EQ(CPagedList::FileName(PagedListKind::kAnimeMode, 1), sjis(u8"アニメリストグループ1.csv"));
  CPagedList list(PagedListKind::kCgGallery);
  // An entry is loaded first, so the failed Load has to clear old content and cannot pass on a
  // list that was empty anyway.
  list.LoadFromText(List({u8"a,1,x"}));
  EXPECT_FALSE(list.Load("no such list.csv"));
  EXPECT_FALSE(list.Entry(0, 0).read) << "a missing file leaves every entry empty";
}

}  // namespace
