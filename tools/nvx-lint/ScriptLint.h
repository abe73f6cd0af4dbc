// The checks of nvx-lint: a game's scripts read as the engine reads them (its tokenizer, command table and
// file lookup), without running them, and the tables they rely on.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CFileSystem;

enum class LintSeverity { kError, kWarning };

struct LintProblem {
  std::string file;  // UTF-8: a script, a table, an archive
  int line = 0;      // from 1; 0 for the file as a whole
  LintSeverity severity = LintSeverity::kError;
  std::string message;  // UTF-8
};

struct LintOptions {
  // Scripts to report on (Shift_JIS names); empty: every script of the game. The others are still read
  // for their jumps and labels.
  std::vector<std::string> scripts;
  // Where the story starts, "SCRIPT" or "SCRIPT:LABEL" (Shift_JIS); empty: main.txt.
  std::string start;
  // The data tables (省略.csv, the pre-load and event CG lists, highlight.csv) and the key table
  // system2.lib are checked too.
  bool tables = true;
};

class CScriptLint {
 public:
  // Reads through `files`, whose archives the caller has opened (or not: then nothing is found).
  explicit CScriptLint(CFileSystem& files);
  ~CScriptLint();
  CScriptLint(const CScriptLint&) = delete;
  CScriptLint& operator=(const CScriptLint&) = delete;

  // A script in memory that takes the place of the game's of that name (tests, the fuzzer).
  void AddScript(std::string_view name, std::string_view bytes);

  std::vector<LintProblem> Run(const LintOptions& options);

  struct Impl;

 private:
  CFileSystem& m_files;
  std::vector<std::pair<std::string, std::string>> m_addedScripts;  // name, bytes
};

// "FILE:LINE: warning: message" (no line for 0) and the JSON object of one problem, both UTF-8 with the
// control characters of data escaped.
std::string FormatProblem(const LintProblem& problem);
std::string FormatProblemJson(const LintProblem& problem);
