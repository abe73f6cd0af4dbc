// Fixtures shared by every test program: a temporary folder of the test's own.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <system_error>

namespace testsupport {

// A fresh, empty folder under the system's temporary folder, removed with its contents when it goes. The
// name holds the running test, the process and a serial number, so tests running in parallel programs and
// several folders of one test never meet.
class TempDir {
 public:
  TempDir() {
    static std::atomic<int> serial{0};
    std::string test = "none";
    if (const auto* info = testing::UnitTest::GetInstance()->current_test_info())
      test = std::string(info->test_suite_name()) + "-" + info->name();
    for (char& c : test)
      if (c == '/') c = '_';  // parameterised tests
    m_path = std::filesystem::temp_directory_path() /
             ("nvx-" + test + "-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return m_path; }
  std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

 private:
  std::filesystem::path m_path;
};

}  // namespace testsupport
