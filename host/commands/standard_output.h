// The commands' output through one buffer: std::cout writes into a block of its own and
// reaches the standard output in large writes, not a call into the C library for every
// insertion. On a terminal each finished line goes out at once, as before; std::cerr
// (tied to std::cout) and std::cin flush it first, so output and messages keep their
// order. A process that forks flushes it first (std::cout.flush()), or the child would
// write what the parent had not yet written.
#pragma once

#include <streambuf>

namespace zorv {

class TStandardOutput : public std::streambuf {
public:
  // Puts std::cout through the buffer until destroyed (then flushed and put back).
  TStandardOutput();
  ~TStandardOutput() override;
  TStandardOutput(const TStandardOutput&) = delete;
  TStandardOutput& operator=(const TStandardOutput&) = delete;

protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;

private:
  bool WriteOut();

  static constexpr size_t kBytes = 64 * 1024;
  char fBuffer[kBytes];
  bool fLineByLine = false;  // a terminal: each line at once
  bool fFailed = false;      // a write failed: every later flush fails too
  std::streambuf* fKept = nullptr;
};

}  // namespace zorv
