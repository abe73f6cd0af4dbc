// The game error log: problems a script author or player can act on, stamped, appended to
// GameErrorLog.txt and shown in the title bar.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {
class Window;
}

class CGameErrorLog {
 public:
  int Setup(int quiet, platform::Window* window, const std::string& path);
  int Report(std::string_view message);
  int ReportDetail(std::string_view message, std::string_view detail);

  bool IsSetUp() const { return m_setUp == 1; }
  const std::string& Path() const { return m_path; }

  // Sees every stamped line (Shift_JIS) as it is reported: the headless run mirrors the log to
  // standard error and counts lines for --strict.
  std::function<void(const std::string& line)> observer;

  // The time stamp for a report, "YYYY/MM/DD HH:MM : "; replaceable for tests.
  std::function<std::string()> stamp;

  static constexpr size_t kMaxLine = 259;

  // The log reports go to: the one the application set up, or an unset-up fallback.
  static CGameErrorLog& Current();
  static void SetCurrent(CGameErrorLog* log);

 private:
  std::string StampedLine(std::string_view message) const;

  int m_setUp = 0;
  int m_quiet = 0;
  platform::Window* m_window = nullptr;
  std::string m_path;
};

// Shorthand for CGameErrorLog::Current().
inline CGameErrorLog& GameErrorLog() {
  return CGameErrorLog::Current();
}
