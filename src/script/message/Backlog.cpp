// The backlog ring.
#include "script/message/Backlog.h"

#include <algorithm>
#include <cstring>

#include "script/message/MessageRenderer.h"

// Keeps finished pages in a ring of slots, with a parallel table of voice names that shares the
// write index. Voices are noted in the slot at the write index while its page is still being read;
// AddPage then fills that same slot and moves on, so the names end up beside their page. Names
// from a lap earlier stay in the next slot until ClearVoices empties it.
void CBacklog::Clear() {
  for (MessageWindowRecord& entry : m_entries) entry = MessageWindowRecord{};
  std::memset(m_voices, 0, sizeof m_voices);
  m_count = 0;
  m_writeIndex = 0;
}

void CBacklog::AddPage(const MessageWindowRecord& record) {
  MessageWindowRecord& copy = m_entries[Wrap(m_writeIndex)];
  copy = record;
  copy.settings.align = kAlignLeft;
  copy.settings.vertical = 0;
  copy.vertical = 0;
  copy.windowX = 0;
  copy.windowY = 0;
  const int n = std::clamp(copy.cellCount, 0, MessageWindowRecord::kMaxCells);
  for (int i = 0; i < n; ++i)
    if (copy.cells[i].size != 0) copy.cells[i].size = kBacklogFontSize;
  MessageRenderer::Layout(copy, LayoutAdvance::kFull);
  // Stops at 99 of 100 slots, so the slot still being filled is not counted as a page.
  m_count = std::min(m_count + 1, kMaxCount);
  m_writeIndex = (m_writeIndex + 1) % kSlots;
}

void CBacklog::NoteVoice(int channel, std::string_view file) {
  const int k = channel - kFirstVoiceChannel;
  if (k < 0 || k >= kVoices) return;
  char* name = m_voices[Wrap(m_writeIndex)][k];
  const size_t n = std::min(file.size(), size_t(kVoiceNameSize - 1));
  std::memcpy(name, file.data(), n);
  name[n] = '\0';
}

void CBacklog::ClearVoices(int slot) {
  std::memset(m_voices[Wrap(slot)], 0, sizeof m_voices[0]);
}

int CBacklog::SlotAt(int scroll) const {
  // Once full, the oldest page lies just after the write index: at write index 5, scroll 0 gives
  // slot 6.
  return m_count < kMaxCount ? Wrap(scroll) : Wrap(scroll + m_writeIndex + 1);
}

std::string_view CBacklog::Voice(int slot, int k) const {
  if (k < 0 || k >= kVoices) return {};
  const char* name = m_voices[Wrap(slot)][k];
  return std::string_view(name, strnlen(name, kVoiceNameSize));
}

bool CBacklog::HasVoices(int slot) const {
  for (int k = 0; k < kVoices; ++k)
    if (!Voice(slot, k).empty()) return true;
  return false;
}
