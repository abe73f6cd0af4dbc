// Task nodes, tasks and the task list.
#include "core/Task.h"

#include "platform/Messages.h"

// Runs tasks as nodes of a doubly linked list between two sentinels, ordered by priority. RunPass
// runs the nodes for one pass, then Sweep unlinks those whose end flag is set; owned ones move to
// a deletion queue that EndFrame empties. Ending a task therefore only raises flags, which keeps
// the links intact while the list is being walked. Its place in the hook list ends separately,
// through m_hookRemoval.
CTaskNode::CTaskNode() {
  for (auto& callback : m_callbacks) callback = [] { return 0u; };
}

uint32_t CTaskNode::Run(int pass) {
  if (m_endFlag) return m_endFlag;
  if (pass < 0 || pass >= kCallbackSlots || !m_callbacks[pass]) return 0;
  return m_callbacks[pass]();
}

// ---- CTask

static CTaskManager* g_manager = nullptr;
static CHookList* g_hooks = nullptr;

CTaskManager& CTask::Manager() {
  static CTaskManager fallback;
  return g_manager ? *g_manager : fallback;
}

CHookList& CTask::Hooks() {
  static CHookList fallback;
  return g_hooks ? *g_hooks : fallback;
}

void CTask::SetContext(CTaskManager* manager, CHookList* hooks) {
  g_manager = manager;
  g_hooks = hooks;
}

CTask::CTask() {
  // The end callback lives beside the pass callbacks; it starts out empty, not as a do-nothing.
  m_callbacks[kEndCallbackSlot] = nullptr;
}

int CTask::Start(uint32_t priority) {
  Hooks().AddHook(this);
  m_startPriority = priority;
  int result = Manager().Insert(this, priority);
  m_clicked = 0;
  m_clickPending = 0;
  return result;
}

void CTask::End() {
  m_endFlag = 1;
  m_hookRemoval = 1;
  if (m_owner && m_endCallback) {
    // The callback is moved out and the owner cleared before the call, so a nested End cannot run
    // it twice, and a new callback set from inside it is not wiped afterwards.
    auto callback = std::move(m_endCallback);
    m_owner = nullptr;
    m_endCallback = nullptr;
    callback();
  }
  m_clickPending = 0;
}

void CTask::Suspend() {
  if (!Manager().Contains(this)) return;
  // Raises the same flags as End but keeps the owner and end callback, since the task may be
  // resumed.
  m_endFlag = 1;
  m_hookRemoval = 1;
}

void CTask::Resume() {
  // A suspended task stays linked until Sweep, so Resume takes effect only after that.
  if (Manager().Contains(this)) return;
  Hooks().AddHook(this);
  Manager().Insert(this, m_startPriority);
}

bool CTask::IsRunning() const {
  return Manager().Contains(this);
}

intptr_t CTask::OnWindowMessage(platform::Window*, uint32_t message, uintptr_t wParam, intptr_t) {
  if (m_clickAccept == 1 && ((message == platform::WM_KEYUP && wParam == platform::VK_RETURN) ||
                             message == platform::WM_LBUTTONUP || message == platform::WM_RBUTTONUP)) {
    m_clicked = 1;
    m_clickPending = 1;
  }
  // The click is noted but not consumed, so later hooks see it too.
  return 0;
}

// ---- CTaskManager

CTaskManager::CTaskManager() {
  m_head.m_description = "HeadTask";
  m_head.m_priority = TaskPriority::kHead;
  m_tail.m_description = "TailTask";
  m_tail.m_priority = TaskPriority::kTail;
  m_head.m_next = &m_tail;
  m_tail.m_prev = &m_head;
}

CTaskManager::~CTaskManager() {
  for (CTaskNode* task : m_deletionQueue) delete task;
}

int CTaskManager::Insert(CTaskNode* task, uint32_t priority) {
  if (priority == TaskPriority::kTail) return 1;
  if (Contains(task)) return 2;
  task->m_priority = priority;
  // After the last node of lower priority: among equal priorities the newest runs first.
  CTaskNode* after = &m_head;
  // With nodes at 10 and 20, a new 20 goes right after the 10, ahead of the older 20.
  for (CTaskNode* node = &m_head; node && node != &m_tail; node = node->m_next)
    if (node->m_priority < priority) after = node;
  task->m_prev = after;
  task->m_next = after->m_next;
  after->m_next->m_prev = task;
  after->m_next = task;
  return 0;
}

bool CTaskManager::Contains(const CTaskNode* task) const {
  for (const CTaskNode* node = &m_head; node; node = node->m_next)
    if (node == task) return true;
  return false;
}

int CTaskManager::Unlink(CTaskNode* task) {
  // These two tests also protect the sentinels: the tail has no next node and the head no previous
  // one.
  if (!task->m_next) return 2;
  if (!task->m_prev) return 1;
  task->m_prev->m_next = task->m_next;
  task->m_next->m_prev = task->m_prev;
  task->m_next = nullptr;
  task->m_prev = nullptr;
  if (task->m_owned) {
    task->m_owned = 0;
    m_deletionQueue.push_back(task);
    m_queuedThisPass = 1;
    return 3;
  }
  return 0;
}

void CTaskManager::RunPass(int pass) {
  m_queuedThisPass = 0;
  for (CTaskNode* node = &m_head; node;) {
    node->Run(pass);
    // The link is read after the callback, so a task inserted right behind this node still runs in
    // this pass. A callback must not unlink its own node: that nulls m_next and ends the walk
    // early.
    node = node->m_next;
  }
  Sweep();
}

void CTaskManager::Sweep() {
  for (CTaskNode* node = m_head.m_next; node && node != &m_tail;) {
    CTaskNode* next = node->m_next;
    if (node->m_endFlag) {
      node->m_endFlag = 0;
      Unlink(node);
    }
    node = next;
  }
}

void CTaskManager::EndFrame() {
  --m_frameDepth;
  // Tasks queued since the last RunPass began put off the whole deletion to a later EndFrame.
  if (m_queuedThisPass) return;
  // Moved to a local first, so a destructor that queues another task does not change the vector
  // being walked.
  auto queue = std::move(m_deletionQueue);
  m_deletionQueue.clear();
  for (CTaskNode* task : queue) delete task;
}

void CTaskManager::RemoveAll() {
  for (CTaskNode* node = &m_head; node;) {
    CTaskNode* next = node->m_next;
    node->m_endFlag = 0;
    // Unowned nodes are only unlinked, while owned ones are deleted below at once, so this must
    // not be called from a running callback.
    if (node->m_prev && node->m_next) Unlink(node);
    node = next;
  }
  auto queue = std::move(m_deletionQueue);
  m_deletionQueue.clear();
  for (CTaskNode* task : queue) delete task;
}

std::vector<std::string> CTaskManager::Describe() const {
  std::vector<std::string> out;
  for (const CTaskNode* node = m_head.m_next; node && node != &m_tail; node = node->m_next)
    out.push_back(node->m_description);
  return out;
}
