// Page text kept per window.
#include "script/PageText.h"

#include "core/TextLimits.h"

// Keeps each window's text and speaker in arrays, with a window number outside 0..2 falling back
// to window 0; rendering copies the page, so the copy outlasts a Clear.
bool CPageText::HasText(int window) const {
  return !m_page[Index(window)].empty();
}

void CPageText::AppendText(int window, std::string_view text) {
  std::string& page = m_page[Index(window)];
  // A full page returns here, which also keeps the unsigned subtraction below from wrapping.
  if (page.size() >= kMaxPage) return;
  page += CutSjis(text, kMaxPage - page.size());
}

void CPageText::SetSpeaker(int window, std::string_view name) {
  m_speaker[Index(window)] = std::string(name);
}

void CPageText::Clear(int window) {
  m_page[Index(window)].clear();
  m_speaker[Index(window)].clear();
}

void CPageText::RenderPage(int window, bool) {
  m_rendered[Index(window)] = m_page[Index(window)];
  ++m_renders;
}

const std::string& CPageText::Page(int window) const {
  return m_page[Index(window)];
}

const std::string& CPageText::Speaker(int window) const {
  return m_speaker[Index(window)];
}

const std::string& CPageText::RenderedPage(int window) const {
  return m_rendered[Index(window)];
}
