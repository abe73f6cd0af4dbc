// Message windows that only keep their page text and speaker: what runs before the renderer exists,
// and in tests.
#pragma once

#include <string>

#include "script/MessageWindows.h"

class CPageText final : public IMessageWindows {
 public:
  // Text beyond this on one page is dropped, as a window drops cells beyond its capacity.
  static constexpr size_t kMaxPage = 4096;

  bool HasText(int window) const override;
  void AppendText(int window, std::string_view text) override;
  void SetSpeaker(int window, std::string_view name) override;
  void Clear(int window) override;
  void ApplySettings(int) override {}
  void RenderPage(int window, bool read) override;
  int RevealAll(int) override { return 0; }
  bool IsRevealed(int) const override { return true; }

  const std::string& Page(int window) const;
  const std::string& Speaker(int window) const;
  // The page as it was last rendered (at the last wait).
  const std::string& RenderedPage(int window) const;
  int RenderCount() const { return m_renders; }

 private:
  static int Index(int window) { return window >= 0 && window < kWindowCount ? window : 0; }

  std::string m_page[kWindowCount];
  std::string m_speaker[kWindowCount];
  std::string m_rendered[kWindowCount];
  int m_renders = 0;
};
