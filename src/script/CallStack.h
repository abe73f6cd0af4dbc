// The return points of JumpR: script name and read position, at most 100 deep.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

struct CallStackEntry {
  int32_t position;
  char script[32];  // terminated; script names are at most 31 bytes
};
static_assert(sizeof(CallStackEntry) == 36);

class CallStack {
 public:
  static constexpr int kDepth = 100;

  // False when the stack is full (nothing is pushed).
  bool Push(std::string_view script, int32_t position) {
    if (m_top >= kDepth) return false;
    CallStackEntry& entry = m_entries[m_top++];
    std::memset(&entry, 0, sizeof entry);
    entry.position = position;
    std::memcpy(entry.script, script.data(), script.size() < sizeof entry.script ? script.size() : 31);
    return true;
  }
  // False when the stack is empty.
  bool Pop(CallStackEntry& out) {
    if (m_top > kDepth) m_top = kDepth;  // a damaged save cannot make it read past the table
    if (m_top <= 0) return false;
    out = m_entries[--m_top];
    return true;
  }
  void Clear() {
    std::memset(m_entries, 0, sizeof m_entries);
    m_top = 0;
  }
  int Depth() const { return m_top; }
  const CallStackEntry& At(int index) const { return m_entries[index]; }

  CallStackEntry m_entries[kDepth] = {};
  int32_t m_top = 0;
};
