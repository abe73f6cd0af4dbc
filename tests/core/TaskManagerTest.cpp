// Task list order, passes, ending, restarting, owners and the hook list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Task.h"
#include "platform/Messages.h"

namespace {

// A task that records each call of its passes into a shared log.
class RecordingTask : public CTask {
 public:
  // The callbacks capture this, so a task must stay at its address once built. The description is
  // taken from m_label because label has already been moved from. The log is held by reference and
  // must outlive the task.
  RecordingTask(std::string label, std::vector<std::string>& log) : m_label(std::move(label)), m_log(log) {
    m_description = m_label;
    SetCallback(0, [this] { return Pass(0); });
    SetCallback(1, [this] { return Pass(1); });
  }
  // The call is logged before onPass runs, so it is on record even when the hook ends or restarts
  // the task.
  uint32_t Pass(int pass) {
    m_log.push_back(m_label + std::to_string(pass));
    if (onPass) onPass(pass);
    return 0;
  }
  // Only logs the message; the click flags the tests look at are set by the base class.
  intptr_t OnWindowMessage(platform::Window* w, uint32_t message, uintptr_t wParam, intptr_t lParam) override {
    m_log.push_back("msg " + m_label);
    return CTask::OnWindowMessage(w, message, wParam, lParam);
  }
  std::function<void(int)> onPass;

 private:
  std::string m_label;
  std::vector<std::string>& m_log;
};

class TaskManagerTest : public ::testing::Test {
 protected:
  // The context is shared by all tasks, and these objects die with the fixture, so TearDown clears
  // it. Tasks local to a test body are destroyed before TearDown and still find the context.
  void SetUp() override { CTask::SetContext(&manager, &hooks); }
  void TearDown() override { CTask::SetContext(nullptr, nullptr); }
  // One complete frame: every task gets pass 0 before any gets pass 1.
  void Frame() {
    manager.BeginFrame();
    manager.RunPass(0);
    manager.RunPass(1);
    manager.EndFrame();
  }
  CTaskManager manager;
  CHookList hooks;
  std::vector<std::string> log;
};

TEST_F(TaskManagerTest, EqualPrioritiesRunNewestFirstButGetMessagesInStartOrder) {
  RecordingTask a("a", log), b("b", log), low("low", log);
  a.Start(0x80000000u);
  b.Start(0x80000000u);
  low.Start(0x10u);
  Frame();
  // The lower number runs first, so low (0x10) leads although it was started last. Between equal
  // priorities the newer b precedes a.
  EXPECT_EQ(log, (std::vector<std::string>{"low0", "b0", "a0", "low1", "b1", "a1"}));

  // Tasks are appended to the hook list when they start: a before b.
  EXPECT_EQ(hooks.Count(), 3);
  log.clear();
  hooks.Dispatch(nullptr, platform::WM_KEYUP, platform::VK_RETURN, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"msg a", "msg b", "msg low"}));
  // A Return release reaches every running task that accepts clicks.
  EXPECT_EQ(a.m_clicked, 1u);
  EXPECT_EQ(b.m_clicked, 1u);
  EXPECT_EQ(low.m_clicked, 1u);
}

TEST_F(TaskManagerTest, EndInPassZeroSkipsPassOneAndUnlinksAfterPassZero) {
  RecordingTask a("a", log), b("b", log);
  a.Start(0x80000000u);
  b.Start(0x90000000u);
  a.onPass = [&](int pass) {
    if (pass == 0) a.End();
  };
  bool linkedDuringPass1 = true;
  // b has the higher number and runs after a. Looking from pass 1, before EndFrame, proves that a
  // was unlinked between the passes and not at the end of the frame.
  b.onPass = [&](int pass) {
    if (pass == 1) linkedDuringPass1 = manager.Contains(&a);
  };
  Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"a0", "b0", "b1"}));
  EXPECT_FALSE(linkedDuringPass1);
}

TEST_F(TaskManagerTest, StartResults) {
  RecordingTask a("a", log);
  EXPECT_EQ(a.Start(0x80000000u), 0);
  // Set by hand so that the second Start has something to clear.
  a.m_clicked = a.m_clickPending = 1;
  EXPECT_EQ(a.Start(0x20u), 2);  // already running: not moved, flags cleared
  EXPECT_EQ(a.m_priority, 0x80000000u);
  EXPECT_EQ(a.m_clicked, 0u);
  EXPECT_EQ(a.m_clickPending, 0u);

  RecordingTask tail("tail", log);
  // The tail priority is refused with result 1 and the task is not linked.
  EXPECT_EQ(tail.Start(TaskPriority::kTail), 1);
  EXPECT_FALSE(manager.Contains(&tail));
  EXPECT_TRUE(hooks.Contains(&tail));  // the hook is registered all the same
}

TEST_F(TaskManagerTest, RestartInTheSamePassIsStillUnlinkedBySweep) {
  RecordingTask a("a", log);
  a.Start();
  a.onPass = [&](int pass) {
    if (pass == 0) {
      a.End();
      // The ended task is still linked until the sweep, so Start answers 2 as for a running task.
      // That does not cancel the end: the sweep still takes it out.
      EXPECT_EQ(a.Start(), 2);
    }
  };
  Frame();
  EXPECT_FALSE(manager.Contains(&a));
}

TEST_F(TaskManagerTest, OwnerAndEndCallback) {
  RecordingTask parent("p", log), child("c", log);
  int continued = 0;
  child.SetOwner(&parent);
  child.Start();
  child.End();  // owner set, no callback: nothing called, owner kept
  EXPECT_EQ(child.GetOwner(), &parent);
  // The task has already ended, yet End calls a callback that was set since. The call uses up both
  // callback and owner.
  child.SetEndCallback([&] { ++continued; });
  child.End();
  EXPECT_EQ(continued, 1);
  EXPECT_EQ(child.GetOwner(), nullptr);
  child.End();  // cleared: not called twice
  EXPECT_EQ(continued, 1);
}

TEST_F(TaskManagerTest, SuspendAndResumeKeepClickFlagsAndPriority) {
  RecordingTask a("a", log);
  a.Start(0x90000000u);
  a.m_clicked = 1;
  a.Suspend();
  Frame();
  EXPECT_FALSE(manager.Contains(&a));
  // Unlike Start on a running task, which clears the click flags, Resume links the task again with
  // its flag and old priority untouched.
  a.Resume();
  EXPECT_TRUE(manager.Contains(&a));
  EXPECT_EQ(a.m_priority, 0x90000000u);
  EXPECT_EQ(a.m_clicked, 1u);
}

TEST_F(TaskManagerTest, OwnedTasksAreDestroyedAFrameAfterPassOneQueuesThem) {
  // Static because a local struct cannot use the function's automatic variables. It is reset below
  // so that a repeated run of the test starts from zero.
  static int destroyed = 0;
  struct Owned : CTaskNode {
    ~Owned() override { ++destroyed; }
  };
  destroyed = 0;
  auto* t = new Owned;
  // Marks the node as the manager's to delete, which is why the test has no delete of its own.
  t->m_owned = 1;
  manager.Insert(t, 0x80000000u);
  // The callback only raises the flag. Unlinking and deletion are left to the manager, so the node
  // is not destroyed while its own callback runs.
  t->SetCallback(1, [t] {
    t->m_endFlag = 1;
    return 0u;
  });
  Frame();  // queued by pass 1's sweep: survives this frame's EndFrame
  EXPECT_EQ(destroyed, 0);
  Frame();
  EXPECT_EQ(destroyed, 1);
}

TEST_F(TaskManagerTest, UnlinkResultsAndRemoveAll) {
  CTaskNode loose;
  // 2 means the node was not linked, 0 that it was taken out.
  EXPECT_EQ(manager.Unlink(&loose), 2);
  RecordingTask a("a", log), b("b", log);
  a.Start();
  b.Start();
  EXPECT_EQ(manager.Unlink(&a), 0);
  manager.RemoveAll();
  EXPECT_TRUE(manager.Describe().empty());
}

TEST(HookListTest, LimitReEnableAndPurgeAfterWalk) {
  struct Object : CNamedObject {
    int calls = 0;
    CNamedObject* removeOnCall = nullptr;
    intptr_t OnWindowMessage(platform::Window*, uint32_t, uintptr_t, intptr_t) override {
      ++calls;
      if (removeOnCall) removeOnCall->m_hookRemoval = 1;
      return 0;
    }
  };
  CHookList hooks;
  // One object more than the 256 the list accepts. The vector gets its full size at once, because
  // the list works with the addresses of its elements.
  std::vector<Object> objects(257);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(hooks.AddHook(&objects[i]), 1);
  EXPECT_EQ(hooks.AddHook(&objects[256]), 0);
  objects[3].m_hookRemoval = 1;
  EXPECT_EQ(hooks.AddHook(&objects[3]), 1);  // re-enabled even when full
  EXPECT_EQ(objects[3].m_hookRemoval, 0u);

  // An object flagged during a walk is skipped from then on and leaves at the purge.
  objects[0].removeOnCall = &objects[1];
  hooks.Dispatch(nullptr, platform::WM_PAINT, 0, 0);
  EXPECT_EQ(objects[1].calls, 0);
  // 256 hooks less the one that objects[0] flagged. Since objects[1] comes later in the walk, it
  // was skipped in that same walk.
  EXPECT_EQ(hooks.Count(), 255);
  EXPECT_FALSE(hooks.Contains(&objects[1]));
}

TEST(HookListTest, NonZeroResultStopsDelivery) {
  struct Object : CNamedObject {
    intptr_t result = 0;
    int calls = 0;
    intptr_t OnWindowMessage(platform::Window*, uint32_t, uintptr_t, intptr_t) override {
      ++calls;
      return result;
    }
  };
  CHookList hooks;
  Object first, second;
  first.result = 7;
  hooks.AddHook(&first);
  hooks.AddHook(&second);
  // The first non-zero result is also what Dispatch returns, so the sender gets the 7.
  EXPECT_EQ(hooks.Dispatch(nullptr, platform::WM_PAINT, 0, 0), 7);
  EXPECT_EQ(second.calls, 0);
}

}  // namespace
