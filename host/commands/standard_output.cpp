/*
 * Collects what std::cout is given in fBuffer and hands it to write through WriteOut, which
 * overflow, xsputn and sync share; once fFailed is set, nothing more is written.
 */
#include "host/commands/standard_output.h"

#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <iostream>

namespace zorv {

TStandardOutput::TStandardOutput() : fLineByLine(::isatty(STDOUT_FILENO) == 1) {
  setp(fBuffer, fBuffer + kBytes);
  fKept = std::cout.rdbuf(this);
}

TStandardOutput::~TStandardOutput() {
  WriteOut();
  std::cout.rdbuf(fKept);
}

bool TStandardOutput::WriteOut() {
  const char* next = pbase();
  const char* end = pptr();
  while (next < end && !fFailed) {
    // A write may take only a part, so the loop goes on from next; an interrupted call is simply
    // tried again.
    const ssize_t n = ::write(STDOUT_FILENO, next, static_cast<size_t>(end - next));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) fFailed = true;
    else next += n;
  }
  // The buffer is emptied after a failure too: the unsent bytes are dropped, so later insertions
  // find room.
  setp(fBuffer, fBuffer + kBytes);
  return !fFailed;
}

TStandardOutput::int_type TStandardOutput::overflow(int_type c) {
  if (!WriteOut()) return traits_type::eof();
  // WriteOut has just made room; eof as c carries no character to store, only the wish to flush.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  if (fLineByLine && traits_type::to_char_type(c) == '\n' && !WriteOut()) return traits_type::eof();
  return c;
}

std::streamsize TStandardOutput::xsputn(const char* text, std::streamsize count) {
  std::streamsize done = 0;
  while (done < count) {
    if (pptr() == epptr() && !WriteOut()) return done;
    const std::streamsize room = epptr() - pptr();
    const std::streamsize n = std::min(room, count - done);
    std::memcpy(pptr(), text + done, static_cast<size_t>(n));
    pbump(static_cast<int>(n));
    done += n;
  }
  // A failed write is kept: the next flush reports it.
  if (fLineByLine && std::memchr(text, '\n', static_cast<size_t>(count))) WriteOut();
  return count;
}

int TStandardOutput::sync() { return WriteOut() ? 0 : -1; }

}  // namespace zorv
