// Tasks: everything that lives across frames runs as a node of the priority-ordered task list.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/NamedObject.h"

class CTaskManager;

// Priorities in use; lower values run first in each pass and draw below.
namespace TaskPriority {
constexpr uint32_t kHead = 0;
constexpr uint32_t kDefault = 0x80000000u;
constexpr uint32_t kOverlay = 0x90000000u;
constexpr uint32_t kSystemButtons = 0xA0000000u;
constexpr uint32_t kDialog = 0xB0000000u;
constexpr uint32_t kPanic = 0xFFFFFFFDu;
constexpr uint32_t kPresent = 0xFFFFFFFEu;
constexpr uint32_t kTail = 0xFFFFFFFFu;
}  // namespace TaskPriority

class CTaskNode {
 public:
  using Callback = std::function<uint32_t()>;
  static constexpr int kCallbackSlots = 16;
  // Slot 0 runs in pass 0 (updates), slot 1 in pass 1 (drawing); slot 2 is where the end callback of a
  // task lives beside them (CTask keeps it as m_endCallback and leaves the slot empty).
  static constexpr int kUpdatePass = 0;
  static constexpr int kDrawPass = 1;
  static constexpr int kEndCallbackSlot = 2;

  CTaskNode();
  virtual ~CTaskNode() = default;
  // Calls the callback of `pass` unless the end flag is set (then returns the flag).
  virtual uint32_t Run(int pass);

  void SetCallback(int slot, Callback callback) { m_callbacks[slot] = std::move(callback); }

  uint32_t m_endFlag = 0;
  uint32_t m_owned = 0;  // the list destroys an owned task after unlinking it
  std::string m_description = "DefaultName";
  Callback m_callbacks[kCallbackSlots];
  uint32_t m_priority = 0;
  CTaskNode* m_next = nullptr;
  CTaskNode* m_prev = nullptr;
};

class CTask : public CTaskNode, public CNamedObject {
 public:
  CTask();

  // 0 started, 1 refused (tail priority), 2 already running (its click flags are cleared anyway).
  int Start(uint32_t priority = TaskPriority::kDefault);
  void End();
  void Suspend();
  void Resume();
  bool IsRunning() const;

  void SetOwner(CTask* owner) { m_owner = owner; }
  CTask* GetOwner() const { return m_owner; }
  // Runs on the owner when this task ends (bind the owner in the function).
  void SetEndCallback(std::function<void()> callback) { m_endCallback = std::move(callback); }
  void SetClickAccept(uint32_t flag) { m_clickAccept = flag; }

  // Default click detection: Return released, left or right button released.
  intptr_t OnWindowMessage(platform::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;

  uint32_t m_clickAccept = 1;
  uint32_t m_clicked = 0;
  uint32_t m_clickPending = 0;
  CTask* m_owner = nullptr;
  uint32_t m_startPriority = TaskPriority::kDefault;
  std::function<void()> m_endCallback;

  // The task list and hook list that Start, End, Suspend and Resume use. The application sets them;
  // by default they are process-wide instances, so a task works in a test without an application.
  static CTaskManager& Manager();
  static CHookList& Hooks();
  static void SetContext(CTaskManager* manager, CHookList* hooks);
};

class CTaskManager {
 public:
  CTaskManager();
  ~CTaskManager();
  CTaskManager(const CTaskManager&) = delete;
  CTaskManager& operator=(const CTaskManager&) = delete;

  // 0 linked, 1 refused (tail priority), 2 already linked.
  int Insert(CTaskNode* task, uint32_t priority);
  bool Contains(const CTaskNode* task) const;
  // 2: no next node; 1: no previous node; 3: unlinked and queued for destruction; 0: unlinked.
  int Unlink(CTaskNode* task);
  void RunPass(int pass);
  void Sweep();
  void BeginFrame() { ++m_frameDepth; }
  void EndFrame();
  void RemoveAll();

  const CTaskNode* Head() const { return &m_head; }
  const CTaskNode* Tail() const { return &m_tail; }
  // The descriptions of the linked tasks in list order, sentinels excluded (for diagnostics).
  std::vector<std::string> Describe() const;

 private:
  CTaskNode m_head;
  CTaskNode m_tail;
  std::vector<CTaskNode*> m_deletionQueue;
  int m_frameDepth = 0;
  uint32_t m_queuedThisPass = 0;
};
