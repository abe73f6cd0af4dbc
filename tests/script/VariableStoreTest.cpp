// VariableStore: reading variable.csv, clamped integers, cut strings, lookups and the dump.
#include <gtest/gtest.h>

#include "ScriptTestUtil.h"
#include "script/VariableStore.h"

using namespace scripttest;

namespace {

// Row numbers run over both tables in file order, with the header line not counted: Score is 0, 名前
// is 1, flag is 2. The type column is read without regard to case, so "str" and "STR" fill the
// same table.
TEST(VariableStore, ReadsDefinitionsInTwoTablesUntilTheFirstEmptyLine) {
  VariableStore store;
  std::string longName(40, 'L');
  std::string csv = S(u8"type,name,value,min,max\r\n"
                      u8"INT,Score,500,0,10\r\n"
                      u8"str,名前,太郎\r\n"
                      u8"FLAG,flag,-3,-5,5\r\n"
                      u8"STR,empty\r\n"
                      u8"INT,both,7,0,9\r\n"
                      u8"STR,both,text\r\n"
                      u8"INT,noRange\n") +  // a lone LF ends a line too
                    "INT," +
                    longName + ",1,0,9\r\n" + "STR,longValue," + std::string(300, 'v') + "\r\n" +
                    "\r\nINT,after,1,0,9\r\n";
  ASSERT_EQ(store.LoadDefinitionsFromMemory(csv), 1);

  // INT rows are Score, flag, both, noRange and the long name, which makes 5; STR rows are 名前,
  // empty, both and longValue, which makes 4. The row named after stands behind the empty line and
  // is not counted.
  ASSERT_EQ(store.Ints().size(), 5u);
  ASSERT_EQ(store.Strings().size(), 4u);
  // Names match without regard to case: the file says Score.
  const IntVariable* score = store.FindInt("SCORE");
  ASSERT_NE(score, nullptr);
  EXPECT_EQ(score->row, 0);
  EXPECT_EQ(score->value, 500);  // stored as written, not clamped
  EXPECT_EQ(score->min, 0);
  EXPECT_EQ(score->max, 10);
  EXPECT_EQ(store.FindInt("flag")->row, 2);
  EXPECT_EQ(store.GetInt("flag"), -3);
  EXPECT_EQ(store.GetString(S(u8"名前")), S(u8"太郎"));
  EXPECT_EQ(store.FindString(S(u8"名前"))->row, 1);
  EXPECT_EQ(store.GetString("empty"), "");
  // One name in both tables: each lookup uses its own.
  EXPECT_EQ(store.GetInt("both"), 7);
  EXPECT_EQ(store.GetString("both"), "text");
  // A row that ends after its name is still a definition; its missing numbers read as 0.
  EXPECT_EQ(store.FindInt("noRange")->max, 0);
  // Names keep their first 32 bytes; both the full name and those 32 bytes find the variable.
  EXPECT_NE(store.FindInt(longName), nullptr);
  EXPECT_NE(store.FindInt(longName.substr(0, 32)), nullptr);
  EXPECT_EQ(store.GetString("longValue"), std::string(255, 'v'));
  EXPECT_EQ(store.FindInt("after"), nullptr);
  EXPECT_EQ(store.FindInt(""), nullptr);
  // An unknown name also reads as 0, so the result alone does not tell it from a stored 0.
  // SetInt's return value does.
  EXPECT_EQ(store.GetInt("nothing"), 0);
}

// Setting limits the value to min and max, unlike loading, which stores it as written. A limited
// value still returns 1; 0 means that the name is unknown.
TEST(VariableStore, SetIntClampsToTheRange) {
  VariableStore store;
  store.LoadDefinitionsFromMemory("h\r\nINT,v,5,0,10\r\n");
  struct {
    int32_t in, out;
  } cases[] = {{5, 5}, {0, 0}, {-1, 0}, {9, 9}, {10, 10}, {11, 10}, {INT32_MIN, 0}, {INT32_MAX, 10}};
  for (auto c : cases) {
    EXPECT_EQ(store.SetInt("V", c.in), 1);
    EXPECT_EQ(store.GetInt("v"), c.out) << c.in;
  }
  EXPECT_EQ(store.SetInt("missing", 1), 0);
}

TEST(VariableStore, StringsAreCutAt255BytesWithoutSplittingACharacter) {
  VariableStore store;
  store.LoadDefinitionsFromMemory("h\r\nSTR,s,,\r\n");
  // The 254 letters and a two-byte character make 256 bytes, one over the limit. The whole
  // character goes, leaving 254 bytes instead of 255 with half a character at the end.
  EXPECT_EQ(store.SetString("s", std::string(254, 'x') + S(u8"あ")), 1);
  EXPECT_EQ(store.GetString("s"), std::string(254, 'x'));
  EXPECT_EQ(store.SetString("s", S(u8"漢字")), 1);
  char small[4];
  // The same rule holds for the caller's buffer. Of its 4 bytes one is the terminator, so 3 are
  // left for the 4 bytes of 漢字: the first character fits and the second would be split.
  EXPECT_EQ(store.GetString("s", small, sizeof small), 1);
  EXPECT_EQ(std::string(small), S(u8"漢"));
  EXPECT_EQ(store.SetString("none", "x"), 0);
  EXPECT_EQ(store.GetString("none", small, sizeof small), 0);
}

// The prefix is G and an underscore, in either case. "gx" lacks the underscore and "G" is shorter
// than the prefix.
TEST(VariableStore, GlobalNames) {
  EXPECT_TRUE(VariableStore::IsGlobal("G_first"));
  EXPECT_TRUE(VariableStore::IsGlobal("g_scene_no"));
  EXPECT_FALSE(VariableStore::IsGlobal("gx"));
  EXPECT_FALSE(VariableStore::IsGlobal("G"));
}

TEST(VariableStore, DumpListsIntegersFirstInTableOrderAsUtf8) {
  TempDir dir;
  VariableStore store;
  store.LoadDefinitionsFromMemory(S(u8"h\r\nSTR,名前,太郎\r\nINT,b,2,0,9\r\nINT,a,-1,-9,9\r\nSTR,path,C:\\x\r\n"));
  ASSERT_TRUE(store.Dump(dir / "vars.txt"));
  // b stands before a because the order is that of the definitions, not the alphabet. The string's
  // single backslash is written as two, and text is converted to UTF-8.
  EXPECT_EQ(ReadText(dir / "vars.txt"), "b=2\na=-1\n" + U8(u8"名前=太郎\n") + "path=C:\\\\x\n");
  // Missing folders are not created; the dump returns false.
  EXPECT_FALSE(store.Dump(dir / "no" / "such" / "folder.txt"));
}

}  // namespace
