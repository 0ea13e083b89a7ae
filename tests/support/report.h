// Statuses told to a host as the frame tells them, for tests that drive a
// store directly and read what a person would have been shown.
#pragma once

#include "core/host.h"

namespace px::test {

// An outcome told to the host as the frame tells it: a Status reported, a
// plain yes or no passed on. True when it did not fail.
inline bool Shown(Host& host, const Status& status) { return Report(host, status); }
inline bool Shown(Host&, bool done) { return done; }
// The same where no host listens: only whether it failed.
inline bool Shown(const Status& status) { return status.ok(); }
inline bool Shown(bool done) { return done; }

// The count an operation gives through its out-parameter; its status is
// reported to the host.
template <class Op>
int Counted(Host& host, Op&& op) {
  int n = 0;
  Report(host, op(&n));
  return n;
}

// A result that carries its status (a system's load), the status reported
// to the host.
template <class T>
T Told(Host& host, T result) {
  Report(host, result.status);
  return result;
}

}  // namespace px::test
