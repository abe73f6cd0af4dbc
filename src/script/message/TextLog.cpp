// The text log's two outputs.
#include "script/message/TextLog.h"

#include <cstdio>

#include "platform/AtomicFile.h"
#include "platform/Sjis.h"

// Sends log lines to standard output or to a file, as Open chose. A failed Open leaves the log
// off, even if it was on before.
bool CTextLog::Open(const std::string& target) {
  Close();
  if (target == "-") {
    m_mode = Mode::kStandardOutput;
    return true;
  }
  if (target.empty() || !platform::WriteFileAtomic(target, "")) return false;
  m_path = target;
  m_mode = Mode::kFile;
  return true;
}

void CTextLog::Write(std::string_view utf8Line) {
  if (m_mode == Mode::kOff) return;
  std::string line = platform::EscapeForTerminal(utf8Line) + "\n";
  if (m_mode == Mode::kStandardOutput) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    // Flushed at once, so a tool reading through a pipe gets each line without delay.
    std::fflush(stdout);
  } else {
    platform::AppendToFile(m_path, line);
  }
}
