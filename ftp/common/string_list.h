// A list of texts that one module may fill and another read, and its form as one block of
// NUL-terminated texts.
#pragma once

#include <list>

#include "ftp/common/ftp_string.h"

namespace ftp {

class CStringList {
 public:
  CStringList() { InitializeCriticalSection(&lock_); }
  CStringList(const CStringList&) = delete;
  CStringList& operator=(const CStringList&) = delete;
  ~CStringList();

  int Count() const { return count_; }
  // Empty for an index outside the list.
  const char* TextAt(int index) const;

  // Add, AddText and RemoveAll may be called from several threads. The list owns only the entries
  // that it made itself.
  bool Add(CFtpString* entry);
  bool AddText(const char* text);
  void RemoveAll();
  bool Grow(int slots);
  void Destroy();

  // Every text with its NUL, then one more NUL. The block goes back through FreeBlock.
  char* Join(size_t* size = nullptr) const;
  static void FreeBlock(char* block) { FtpFree(block); }
  bool SetFromMultiString(const char* block);

 private:
  static constexpr int kGrowth = 16;

  // Other modules read these four.
  CRITICAL_SECTION lock_;
  CFtpString** entries_ = nullptr;
  int capacity_ = kGrowth;
  int count_ = 0;

  std::list<CFtpString> owned_;
};

}  // namespace ftp
