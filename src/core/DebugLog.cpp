// Debug log lines: "MM/DD/YY HH:MM:SS : message".
#include "core/DebugLog.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

#include "core/TextLimits.h"
#include "platform/AtomicFile.h"

// Formats diagnostics, remembers the latest one and appends it to a file when the level is 1.
// Printf and PrintInt both end in Write, which takes the lock itself; the mutex is not recursive,
// so no caller may already hold it.
CDebugLog::CDebugLog() = default;

void CDebugLog::Printf(const char* format, ...) {
  char message[kMaxMessage + 1];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  // vsnprintf may have cut a two-byte character in half.
  Write(CutSjis(message, kMaxMessage).c_str());
}

void CDebugLog::PrintInt(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  Write(text);
}

int CDebugLog::Write(const char* message) {
  std::lock_guard guard(m_lock);
  // Kept at every level, so GetLastMessage works even when nothing goes to the file.
  m_lastMessage = message;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  // The stamp takes 17 bytes and the separator 3, which leaves 234 of the 254 bytes before the
  // newline for the message.
  std::strftime(stamp, sizeof stamp, "%m/%d/%y %H:%M:%S", &local);
  // The line (with its newline) holds at most kMaxLine bytes.
  std::string line = CutSjis(std::string(stamp) + " : " + message, kMaxLine - 1) + "\n";
  if (m_level == 1) platform::AppendToFile(m_fileName, line);
  return 0;
}

int CDebugLog::SetLevel(int level) {
  std::lock_guard guard(m_lock);
  m_level = level;
  return 0;
}

std::string CDebugLog::GetLastMessage() {
  std::lock_guard guard(m_lock);
  return m_lastMessage;
}

void CDebugLog::SetFileName(const std::string& path) {
  std::lock_guard guard(m_lock);
  m_fileName = path;
}

CDebugLog& DebugLog() {
  static CDebugLog log;
  return log;
}
