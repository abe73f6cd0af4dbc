// Trace lines, their escaping and the line index of the resident script.
#include "script/ScriptTrace.h"

#include <algorithm>
#include <cstring>

#include "platform/AtomicFile.h"
#include "platform/Sjis.h"

// Gathers trace lines as UTF-8 text in m_pending and appends them to the trace file in batches.
// Open creates an empty file and turns the trace on. Tag, Text and Jump drop their input while it
// is off; otherwise they escape it and hand it to Line, which flushes by itself once more than 1
// MiB is waiting. Line numbers come from the caller, and LineOf and CountLine work whether or not
// a trace is open.
bool CScriptTrace::Open(const std::filesystem::path& path) {
  Close();
  if (!platform::WriteFileAtomic(path, "")) return false;
  m_path = path;
  m_on = true;
  return true;
}

void CScriptTrace::Close() {
  // Must come first: Flush does nothing once m_on is false, and it needs m_path.
  Flush();
  m_on = false;
  m_path.clear();
}

void CScriptTrace::Flush() {
  if (!m_on || m_pending.empty()) return;
  platform::AppendToFile(m_path, m_pending);
  m_pending.clear();
}

std::string CScriptTrace::Escape(std::string_view sjis, bool quote) {
  // Converted before escaping because the second byte of a Shift_JIS character can be 0x5C, which
  // the loop would take for a backslash.
  std::string utf8 = platform::SjisToUtf8(sjis);
  std::string out;
  out.reserve(utf8.size() + 8);
  for (size_t i = 0; i < utf8.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '"' && quote) {
      out += "\\\"";
    } else if (c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') {
      // A CR LF pair is one line break, so the LF is skipped and a single escape is written.
      out += "\\n";
      ++i;
    } else if (c == '\n' || c == '\r') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      static const char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

int CScriptTrace::CountLine(std::string_view script, int32_t offset) {
  size_t end = std::min<size_t>(offset < 0 ? 0 : static_cast<size_t>(offset), script.size());
  return 1 + static_cast<int>(std::count(script.begin(), script.begin() + end, '\n'));
}

int CScriptTrace::LineOf(std::string_view script, int32_t offset) {
  // Different bytes at the same address and of the same size look unchanged here, so Invalidate
  // must be called when a script is replaced.
  if (script.data() != m_indexedData || script.size() != m_indexedSize) {
    m_indexedData = script.data();
    m_indexedSize = script.size();
    m_lineFeeds.clear();
    for (const char* p = script.data(); p && p < script.data() + script.size();) {
      const void* hit = std::memchr(p, '\n', script.data() + script.size() - p);
      if (!hit) break;
      p = static_cast<const char*>(hit);
      m_lineFeeds.push_back(static_cast<int32_t>(p - script.data()));
      ++p;
    }
  }
  // Line feeds before offset, plus one.
  return 1 + static_cast<int>(std::lower_bound(m_lineFeeds.begin(), m_lineFeeds.end(), offset) - m_lineFeeds.begin());
}

void CScriptTrace::Line(std::string_view scriptName, int line, std::string_view body) {
  m_pending += Escape(scriptName, false);
  m_pending += ':';
  m_pending += std::to_string(line);
  m_pending += ": ";
  m_pending += body;
  m_pending += '\n';
  if (m_pending.size() > (1u << 20)) Flush();
}

void CScriptTrace::Tag(std::string_view scriptName, int line, std::string_view tag) {
  if (m_on) Line(scriptName, line, Escape(tag, false));
}

void CScriptTrace::Text(std::string_view scriptName, int line, std::string_view text) {
  if (m_on) Line(scriptName, line, "\"" + Escape(text, true) + "\"");
}

void CScriptTrace::Jump(std::string_view fromScript, int fromLine, std::string_view toScript, int toLine) {
  if (!m_on) return;
  Line(fromScript, fromLine, "-> " + Escape(toScript, false) + ":" + std::to_string(toLine));
}
