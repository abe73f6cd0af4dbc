// The plain list files of the drama mode and the sound room, as a table: the header lines, the entry
// limit, short lines, empty names and names cut at a character boundary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/screens/extras/PlainList.h"
#include "platform/Sjis.h"

namespace {

std::string Lines(int count, const std::string& prefix) {
  std::string text = "list,3\r\nlabel,file\r\n";
  for (int i = 1; i <= count; ++i) text += prefix + std::to_string(i) + ",t" + std::to_string(i) + ".ogg\r\n";
  return text;
}

TEST(PlainList, ReadsField1OfEveryLineAfterTheHeaderUpToTheLimit) {
  struct Case {
    const char* what;
    std::string text;
    int max;
    std::vector<std::string> names;
  } cases[] = {
      {"empty file", "", 9, {}},
      {"only the header lines", "list,1\r\nlabel,file\r\n", 9, {}},
      {"no line end on the last line", "list,1\r\nlabel,file\r\na,one.ogg\r\nb,two.mpg", 9, {"one.ogg", "two.mpg"}},
      {"LF line ends", "list\nlabel\na,one.ogg\nb,two.txt\n", 9, {"one.ogg", "two.txt"}},
      {"short and empty lines are entries without a name",
       "list,1\r\nlabel,file\r\nno comma\r\n\r\nc,,x\r\nd,four.ogg,extra\r\n",
       9,
       {"", "", "", "four.ogg"}},
      {"the tenth drama entry is dropped",
       Lines(10, "d"),
       9,
       {"t1.ogg", "t2.ogg", "t3.ogg", "t4.ogg", "t5.ogg", "t6.ogg", "t7.ogg", "t8.ogg", "t9.ogg"}},
  };
  for (const Case& c : cases) {
    CPlainList list;
    list.LoadFromText(c.text, c.max);
    std::vector<std::string> names;
    for (int i = 0; i < list.Count(); ++i) names.push_back(list.Name(i));
    EXPECT_EQ(names, c.names) << c.what;
    EXPECT_FALSE(list.InUse(list.Count())) << c.what;
    EXPECT_FALSE(list.InUse(-1)) << c.what;
    EXPECT_EQ(list.Name(list.Count()), "") << c.what;
  }
}

TEST(PlainList, KeepsTwentySevenSoundRoomEntriesAndCutsLongNamesAtACharacter) {
  CPlainList list;
  list.LoadFromText(Lines(28, "s"), 27);
  ASSERT_EQ(list.Count(), 27);
  EXPECT_EQ(list.Name(26), "t27.ogg");
  // 258 one-byte characters, then a two-byte one across the 259-byte limit.
  const std::string kana = sjis(u8"曲");
  ASSERT_EQ(kana.size(), 2u);
  const std::string name = std::string(258, 'a') + kana + ".ogg";
  list.LoadFromText("h,1\r\nh\r\nx," + name + "\r\n", 27);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Name(0), std::string(258, 'a'));
}

}  // namespace
