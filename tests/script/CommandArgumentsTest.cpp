// The argument table beside the command table: every row reads, and the shapes say what the commands take.
#include <gtest/gtest.h>

#include <climits>

#include "platform/Sjis.h"
#include "script/CommandArguments.h"

// A new command without a row in the argument table fails here, and so does a row added for one of
// the two idle commands, because the emptiness is compared in both directions. The failure message
// carries the command's name.
TEST(CommandArgumentsTest, EveryRowReadsAndEveryCommandButTheIdleOnesHasOne) {
  std::string problem;
  EXPECT_TRUE(CommandArgumentTableIsValid(&problem)) << problem;
  for (int i = 0; i < CommandCount(); ++i) {
    const Command command = static_cast<Command>(i);
    const bool idle = command == Command::kImageMovieRun || command == Command::kImageMovieLoop;
    EXPECT_EQ(CommandForms(command).empty(), idle) << CommandInfoOf(command).name;
  }
}

// MinCount leaves optional arguments out and MaxCount includes them, so fade takes three arguments
// and may take a fourth. Forms are addressed by their position, so changing their order in the
// table breaks these checks.
TEST(CommandArgumentsTest, ShapesOfSomeCommands) {
  const auto& fade = CommandForms(Command::kImageFade);
  ASSERT_EQ(fade.size(), 1u);
  EXPECT_EQ(fade[0].MinCount(), 3);
  EXPECT_EQ(fade[0].MaxCount(), 4);
  EXPECT_TRUE(fade[0].arguments[0].Allows(ArgumentKind::kInteger));
  EXPECT_TRUE(fade[0].arguments[2].Allows(ArgumentKind::kSwitch));

  // Words pick a form; they compare without regard to ASCII case, Japanese words exactly.
  const auto& update = CommandForms(Command::kUpdate);
  ASSERT_EQ(update.size(), 5u);
  EXPECT_EQ(update[0].MaxCount(), 0);
  EXPECT_TRUE(update[2].arguments[0].IsWordsOnly());
  EXPECT_TRUE(update[2].arguments[0].HasWord("maskcrossr"));
  // A word must match as a whole: the form that takes "maskcrossr" does not accept "Cross".
  EXPECT_FALSE(update[2].arguments[0].HasWord("Cross"));
  EXPECT_TRUE(update[2].arguments[2].Allows(ArgumentKind::kPicture));
  const auto& rotate = CommandForms(Command::kImageMoveRotate)[0].arguments[1];
  EXPECT_TRUE(rotate.HasWord(sjis(u8"振り子")));
  EXPECT_EQ(rotate.Describe(), "右|左|振り子|OFF");

  // Ranges of literal numbers, rest arguments, optional ones.
  EXPECT_EQ(CommandForms(Command::kVoice)[0].arguments[0].Describe(), "int(0..33)");
  const auto& load = CommandForms(Command::kImageLoad)[0];
  EXPECT_EQ(load.MinCount(), 2);
  EXPECT_EQ(load.MaxCount(), 5);
  EXPECT_TRUE(load.arguments[1].Allows(ArgumentKind::kPictureOrTable));
  const auto& condition = CommandForms(Command::kIf);
  EXPECT_TRUE(condition[0].arguments[0].Allows(ArgumentKind::kScriptByName));
  EXPECT_EQ(condition[1].MinCount(), 2);
  // INT_MAX stands for no upper limit. The second If form ends in an argument that may repeat, as
  // chained conditions need.
  EXPECT_EQ(condition[1].MaxCount(), INT_MAX);
  EXPECT_EQ(CommandForms(Command::kKW)[0].MaxCount(), 0);
  EXPECT_EQ(CommandArgumentText(Command::kJump), "label / script label");
}
