// The yes/no question: the fade frame by frame over the darkened back buffer, the answers by mouse and
// keys, the question numbers that keep one asker from taking another's answer, confirmations switched
// off, a missing picture, and the key that asked, which is no answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameErrorLog.h"
#include "game/screens/dialog/YesNoManager.h"
#include "graphics/SurfaceRegistry.h"
#include "platform/Messages.h"
#include "platform/Sjis.h"
#include "platform/headless/HeadlessBackend.h"
#include "script/image/ImageTestUtil.h"

using namespace platform;
using imgtest::PixelAt;
using imgtest::Rgb;

namespace {

constexpr uint32_t kGrey = 0x808080;
// The parts sheet: YES normal, hovered, pressed in red, green, blue; NO the same darker.
const imgtest::Rgba kPartColours[2][3] = {{{200, 0, 0, 255}, {0, 200, 0, 255}, {0, 0, 200, 255}},
                                          {{100, 0, 0, 255}, {0, 100, 0, 255}, {0, 0, 100, 255}}};

class YesNoManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    backend.printBoxes = false;
    SetCurrentBackend(&backend);
    CTask::SetContext(&tasks, &hooks);
    CSurfaceRegistry::SetCurrent(&registry);
    // The quit picture: an opaque white panel in the middle, see-through around it.
    data.WriteFile("dlg_end.BMP", imgtest::MakeBmp32(1024, 768, [](int x, int y) {
                     bool panel = x >= 300 && x < 724 && y >= 200 && y < 400;
                     return panel ? imgtest::Rgba{255, 255, 255, 255} : imgtest::Rgba{0, 0, 0, 0};
                   }));
    data.WriteFile("dlg_parts.BMP",
                   imgtest::MakeBmp32(256, 120, [](int x, int y) { return kPartColours[x / 128][y / 40]; }));
    ASSERT_EQ(frame.Create(1024, 768, DDSCAPS_SYSTEMMEMORY, 8888), 0);
    dialog.SetTarget(&frame);
    dialog.SetPointer([this] { return pointer; });
    dialog.SetConfirmationsOption([this] { return confirmations; });
  }
  void TearDown() override {
    tasks.RemoveAll();
    hooks.Clear();
    CSurfaceRegistry::SetCurrent(nullptr);
    CTask::SetContext(nullptr, nullptr);
    SetCurrentBackend(nullptr);
  }
  // One frame as the game runs it: the scene beneath redrawn grey, then the tasks.
  void Frame() {
    frame.Fill(0x80, 0x80, 0x80);
    tasks.BeginFrame();
    tasks.RunPass(0);
    tasks.RunPass(1);
    tasks.EndFrame();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  intptr_t Send(uint32_t message, uintptr_t wParam = 0) { return hooks.Dispatch(nullptr, message, wParam, 0); }
  void Key(uint32_t key) {
    Send(WM_KEYDOWN, key);
    Frame();
    Send(WM_KEYUP, key);
    Frame();
  }
  void MoveTo(int x, int y) {
    pointer = {x, y};
    Send(WM_MOUSEMOVE);
    Frame();
  }
  // Opens the question and runs it until it is shown whole.
  uint32_t OpenShown(int type = CYesNoManager::kQuit) {
    uint32_t question = dialog.Open(type);
    EXPECT_NE(question, 0u);
    Frames(7);
    EXPECT_EQ(dialog.DrawnOpacity(), 255);
    return question;
  }
  // Runs frames until the dialog has gone; false when it is still open after 10.
  bool RunUntilClosed() {
    for (int i = 0; i < 10 && dialog.IsActive(); ++i) Frame();
    return !dialog.IsActive();
  }
  uint32_t Darkened(int level) {
    CDirectDrawSurface reference;
    imgtest::MakeSurface(reference, 1, 1, {0x80, 0x80, 0x80, 255});
    if (level > 0) reference.ColorFade(level, 0, 0, 0);
    return PixelAt(reference, 0, 0);
  }

  HeadlessBackend backend;
  imgtest::DataFolder data;
  CTaskManager tasks;
  CHookList hooks;
  CSurfaceRegistry registry;
  CDirectDrawSurface frame;
  CYesNoManager dialog;
  MousePoint pointer{0, 0};
  bool confirmations = true;
};

TEST_F(YesNoManagerTest, FadesInAndOutFrameByFrameOverTheDarkenedScreen) {
  EXPECT_EQ(dialog.m_description, "CYesNoManager::" + sjis(u8"【YESNOを管理】"));
  const uint32_t question = dialog.Open(CYesNoManager::kQuit);
  ASSERT_NE(question, 0u);
  EXPECT_EQ(tasks.Describe().back(), dialog.m_description);
  EXPECT_EQ(dialog.m_priority, 0xB0000000u);
  // Opening: the picture at 0, 50, ... 250, whole from the seventh frame; the screen beneath darkened by
  // the level of that frame divided by four (the see-through corner shows it).
  struct Step {
    int opacity;
    int darken;
  } opening[] = {{0, 0}, {50, 12}, {100, 25}, {150, 37}, {200, 50}, {250, 62}, {255, 63}, {255, 63}};
  for (const Step& step : opening) {
    Frame();
    EXPECT_EQ(dialog.DrawnOpacity(), step.opacity);
    EXPECT_EQ(PixelAt(frame, 5, 5), Darkened(step.darken)) << step.opacity;
    EXPECT_EQ(dialog.AnswerTo(question), CYesNoManager::Answer::kPending);
  }
  EXPECT_EQ(PixelAt(frame, 512, 250), 0xFFFFFFu) << "the panel is drawn whole";
  // YES and NO in their normal state.
  EXPECT_EQ(PixelAt(frame, 361, 305), Rgb(200, 0, 0));
  EXPECT_EQ(PixelAt(frame, 537, 305), Rgb(100, 0, 0));

  Send(WM_KEYDOWN, VK_LEFT);
  Frame();
  EXPECT_EQ(PixelAt(frame, 361, 305), Rgb(0, 200, 0)) << "YES chosen: hovered";
  Send(WM_KEYDOWN, VK_RETURN);
  Frame();
  EXPECT_EQ(PixelAt(frame, 361, 305), Rgb(0, 0, 200)) << "Return held: pressed";
  Send(WM_KEYUP, VK_RETURN);
  Frame();  // the answer is taken; closing starts
  EXPECT_TRUE(dialog.IsClosing());
  for (int opacity : {255, 205, 155, 105, 55}) {
    Frame();
    EXPECT_EQ(dialog.DrawnOpacity(), opacity);
    EXPECT_TRUE(dialog.IsActive());
    EXPECT_EQ(dialog.AnswerTo(question), CYesNoManager::Answer::kPending);
  }
  Frame();
  EXPECT_EQ(dialog.DrawnOpacity(), 5);
  EXPECT_FALSE(dialog.IsActive()) << "gone after the frame at 5";
  EXPECT_EQ(dialog.AnswerTo(question), CYesNoManager::Answer::kYes);
  Frame();
  EXPECT_FALSE(dialog.IsRunning());
  EXPECT_EQ(PixelAt(frame, 5, 5), kGrey) << "nothing drawn once it has gone";
}

TEST_F(YesNoManagerTest, AnswersByMouseAndKeys) {
  struct Case {
    const char* what;
    std::vector<std::string> steps;  // "key NAME", "move X Y", "press", "release"
    CYesNoManager::Answer answer;    // kPending: still open
  } cases[] = {
      {"Escape", {"key esc"}, CYesNoManager::Answer::kNo},
      {"Return without a choice", {"key return"}, CYesNoManager::Answer::kPending},
      {"left, Return", {"key left", "key return"}, CYesNoManager::Answer::kYes},
      {"left, right, Return", {"key left", "key right", "key return"}, CYesNoManager::Answer::kNo},
      {"a click on YES's top left corner", {"move 360 304", "press", "release"}, CYesNoManager::Answer::kYes},
      {"a click on NO's bottom right corner", {"move 664 344", "press", "release"}, CYesNoManager::Answer::kNo},
      {"pressed on YES, released over NO",
       {"move 400 320", "press", "move 600 320", "release"},
       CYesNoManager::Answer::kNo},
      {"a click just left of YES", {"move 359 320", "press", "release"}, CYesNoManager::Answer::kPending},
      {"a click beside both", {"move 500 320", "press", "release"}, CYesNoManager::Answer::kPending},
      {"the mouse moved off after the key chose",
       {"key left", "move 10 10", "key return"},
       CYesNoManager::Answer::kPending},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const uint32_t question = OpenShown();
    for (const std::string& step : c.steps) {
      if (step.rfind("key ", 0) == 0) {
        Key(VirtualKeyOfName(step.substr(4)));
      } else if (step.rfind("move ", 0) == 0) {
        int x = 0, y = 0;
        std::sscanf(step.c_str() + 5, "%d %d", &x, &y);
        MoveTo(x, y);
      } else {
        EXPECT_EQ(Send(step == "press" ? WM_LBUTTONDOWN : WM_LBUTTONUP), 1) << "buttons stop at the dialog";
        Frame();
      }
    }
    if (c.answer == CYesNoManager::Answer::kPending) {
      Frames(3);
      EXPECT_FALSE(dialog.IsClosing());
      EXPECT_EQ(dialog.AnswerTo(question), CYesNoManager::Answer::kPending);
      Key(VK_ESCAPE);  // closes it for the next case
    }
    ASSERT_TRUE(RunUntilClosed());
    if (c.answer != CYesNoManager::Answer::kPending) {
      EXPECT_EQ(dialog.AnswerTo(question), c.answer);
    }
    Frame();
  }
}

TEST_F(YesNoManagerTest, OneQuestionAtATimeEachAskerReadsItsOwnAnswer) {
  const uint32_t first = OpenShown();
  EXPECT_EQ(dialog.Open(CYesNoManager::kTitle), 0u) << "refused while one is open";
  EXPECT_EQ(Send(WM_MOUSEMOVE), 0) << "mouse moves go on to the other tasks";
  Key(VK_ESCAPE);
  ASSERT_TRUE(RunUntilClosed());
  EXPECT_EQ(dialog.AnswerTo(first), CYesNoManager::Answer::kNo);
  Frame();
  // A later question that is answered yes is no yes to the first one.
  const uint32_t second = OpenShown(CYesNoManager::kDelete);
  EXPECT_NE(second, first);
  EXPECT_EQ(dialog.Selection(), CYesNoManager::kNone) << "every question starts without a choice";
  Key(VK_LEFT);
  Key(VK_RETURN);
  ASSERT_TRUE(RunUntilClosed());
  EXPECT_EQ(dialog.AnswerTo(second), CYesNoManager::Answer::kYes);
  EXPECT_EQ(dialog.AnswerTo(first), CYesNoManager::Answer::kNotAsked);
  EXPECT_EQ(dialog.AnswerTo(0), CYesNoManager::Answer::kNotAsked);
}

TEST_F(YesNoManagerTest, ConfirmationsOffAnswerYesAtOnceUpToType11) {
  confirmations = false;
  for (int type : {CYesNoManager::kQuit, CYesNoManager::kOverwrite, CYesNoManager::kDefaults}) {
    const uint32_t question = dialog.Open(type);
    ASSERT_NE(question, 0u) << type;
    EXPECT_FALSE(dialog.IsActive());
    EXPECT_FALSE(dialog.IsRunning()) << "nothing is shown";
    EXPECT_EQ(dialog.AnswerTo(question), CYesNoManager::Answer::kYes);
  }
  const uint32_t question = dialog.Open(12);
  EXPECT_TRUE(dialog.IsActive()) << "a type beyond 11 is asked all the same";
  EXPECT_EQ(dialog.AnswerTo(question), CYesNoManager::Answer::kPending);
}

TEST_F(YesNoManagerTest, AMissingPictureStillAsksWithItsButtonsAndIsNamedInTheErrorLog) {
  EXPECT_EQ(CYesNoManager::PictureOf(CYesNoManager::kDefaults), std::string("dlg_defulte.BMP"));
  EXPECT_EQ(CYesNoManager::PictureOf(4), nullptr);
  CGameErrorLog log;
  std::vector<std::string> lines;
  log.observer = [&lines](const std::string& line) { lines.push_back(SjisToUtf8(line)); };
  CGameErrorLog::SetCurrent(&log);
  const uint32_t question = OpenShown(CYesNoManager::kLoad);  // no dlg_load.BMP in the folder
  CGameErrorLog::SetCurrent(nullptr);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("[dlg_load.BMP]"), std::string::npos) << lines[0];
  EXPECT_EQ(PixelAt(frame, 512, 250), Darkened(63)) << "no panel";
  EXPECT_EQ(PixelAt(frame, 600, 320), Rgb(100, 0, 0)) << "NO is drawn";
  MoveTo(600, 320);
  EXPECT_EQ(PixelAt(frame, 600, 320), Rgb(0, 100, 0)) << "and hovered";
  Send(WM_LBUTTONDOWN);
  Frame();
  Send(WM_LBUTTONUP);
  Frame();
  ASSERT_TRUE(RunUntilClosed());
  EXPECT_EQ(dialog.AnswerTo(question), CYesNoManager::Answer::kNo);
}

// A task that asks when Escape is released, as the quit action does, inside the same message walk.
class Asker : public CNamedObject {
 public:
  explicit Asker(CYesNoManager& dialog) : m_dialog(dialog) {}
  intptr_t OnWindowMessage(platform::Window*, uint32_t message, uintptr_t wParam, intptr_t) override {
    if (message == WM_KEYUP && wParam == VK_ESCAPE) question = m_dialog.Open(CYesNoManager::kQuit);
    return 0;
  }
  uint32_t question = 0;

 private:
  CYesNoManager& m_dialog;
};

TEST_F(YesNoManagerTest, TheKeyThatAskedIsNoAnswer) {
  Asker asker(dialog);
  hooks.AddHook(&asker);
  EXPECT_EQ(Send(WM_KEYUP, VK_ESCAPE), 1) << "the new dialog is offered the message and keeps it";
  ASSERT_NE(asker.question, 0u);
  EXPECT_EQ(dialog.Selection(), CYesNoManager::kNone) << "Escape did not answer no before the question showed";
  Frames(7);
  EXPECT_FALSE(dialog.IsClosing());
  Key(VK_RETURN);
  Frames(2);
  EXPECT_FALSE(dialog.IsClosing()) << "so Return alone does not answer";
}

}  // namespace
