// Message windows that only keep their page text and speaker, for tests of the interpreter core that
// look at the text the step loop hands over (the real windows cut and lay it out).
#pragma once

#include <string>

#include "core/TextLimits.h"
#include "script/MessageWindows.h"

class CPageText final : public IMessageWindows {
 public:
  // Text beyond this on one page is dropped, as a window drops cells beyond its capacity.
  static constexpr size_t kMaxPage = 4096;

  bool HasText(int window) const override { return !m_page[Index(window)].empty(); }
  void AppendText(int window, std::string_view text) override {
    std::string& page = m_page[Index(window)];
    if (page.size() < kMaxPage) page += CutSjis(text, kMaxPage - page.size());
  }
  void SetSpeaker(int window, std::string_view name) override { m_speaker[Index(window)] = std::string(name); }
  void Clear(int window) override {
    m_page[Index(window)].clear();
    m_speaker[Index(window)].clear();
  }
  void ApplySettings(int) override {}
  void RenderPage(int window, bool) override { m_rendered[Index(window)] = m_page[Index(window)]; }
  int RevealAll(int) override { return 0; }
  bool IsRevealed(int) const override { return true; }

  const std::string& Page(int window) const { return m_page[Index(window)]; }
  const std::string& Speaker(int window) const { return m_speaker[Index(window)]; }
  // The page as it was last rendered (at the last wait).
  const std::string& RenderedPage(int window) const { return m_rendered[Index(window)]; }

 private:
  static int Index(int window) { return window >= 0 && window < kWindowCount ? window : 0; }

  std::string m_page[kWindowCount];
  std::string m_speaker[kWindowCount];
  std::string m_rendered[kWindowCount];
};
