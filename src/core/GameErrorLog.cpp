// Report: optional message box, one CR LF line appended to the file, the title bar.
#include "core/GameErrorLog.h"

#include <ctime>

#include "core/TextLimits.h"
#include "platform/AtomicFile.h"
#include "platform/Backend.h"

// Turns a message into one stamped, length-limited line and passes it to a message box, the log
// file, the title bar and an observer, as far as each is enabled. Setup chooses the first three;
// before it, Report still shows the box but has no path to write to. The current log is borrowed,
// so it must outlive its use or be replaced by null, which brings back the fallback.
static std::string LocalStamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[40];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d : ", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                local.tm_hour, local.tm_min);
  return text;
}

int CGameErrorLog::Setup(int quiet, platform::Window* window, const std::string& path) {
  m_quiet = quiet;
  m_window = window;
  m_path = CutSjis(path, kMaxLine);
  m_setUp = 1;
  return 1;
}

std::string CGameErrorLog::StampedLine(std::string_view message) const {
  std::string line = (stamp ? stamp() : LocalStamp());
  line.append(message);
  // The limit covers the stamp too: the default one is 19 bytes, leaving 240 of 259 for the
  // message.
  return CutSjis(line, kMaxLine);
}

int CGameErrorLog::Report(std::string_view message) {
  if (m_setUp != 1) {
    m_quiet = 0;
    m_window = nullptr;
  }
  if (m_quiet == 0) {
    std::string line = StampedLine(message);
    platform::ShowMessageBox("Error", line, platform::MessageBoxIcon::Error);
    if (m_window) m_window->SetTitle(line);
  }
  // Stamped afresh after the box, so the logged time can be later than the one displayed there.
  std::string line = StampedLine(message);
  // Written verbatim, never as a format.
  if (!m_path.empty()) platform::AppendToFile(m_path, line + "\r\n");
  if (m_window) m_window->SetTitle(line);
  if (observer) observer(line);
  return 1;
}

int CGameErrorLog::ReportDetail(std::string_view message, std::string_view detail) {
  std::string text(message);
  text += " [";
  text += detail;
  text += "]";
  return Report(text);
}

static CGameErrorLog* g_current = nullptr;

CGameErrorLog& CGameErrorLog::Current() {
  static CGameErrorLog fallback;
  return g_current ? *g_current : fallback;
}

void CGameErrorLog::SetCurrent(CGameErrorLog* log) {
  g_current = log;
}
