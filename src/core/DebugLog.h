// The debug log: platform diagnostics, formatted always, written to errorlog.txt only at level 1.
#pragma once

#include <mutex>
#include <string>

class CDebugLog {
 public:
  CDebugLog();
  virtual ~CDebugLog() = default;

  // printf-style; callers use fixed formats with %d, %x and %s only.
  virtual void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  virtual void PrintInt(int value);
  virtual int Write(const char* message);
  virtual int SetLevel(int level);
  virtual std::string GetLastMessage();

  int Level() const { return m_level; }
  void SetFileName(const std::string& path);

  static constexpr size_t kMaxMessage = 511;
  static constexpr size_t kMaxLine = 255;

 private:
  std::mutex m_lock;  // the sound refill thread writes here too
  int m_level = 0;
  std::string m_lastMessage;
  std::string m_fileName = "errorlog.txt";
};

// The one process-wide debug log.
CDebugLog& DebugLog();
