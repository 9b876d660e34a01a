/*
 * Implements a handle owner whose destructor and argument-less reset both go through
 * Reset(Handle), the one place that closes.
 */
#include "gtest_single_thread.h"

#include <windows.h>

namespace testing {
namespace internal {

AutoHandle::AutoHandle() : handle_(INVALID_HANDLE_VALUE) {}

AutoHandle::AutoHandle(Handle handle) : handle_(handle) {}

AutoHandle::~AutoHandle() { Reset(); }

void AutoHandle::Reset() { Reset(INVALID_HANDLE_VALUE); }

void AutoHandle::Reset(Handle handle) {
  // Without this, resetting to the handle already held would close it and then keep it.
  if (handle_ == handle) return;
  if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
  handle_ = handle;
}

}  // namespace internal
}  // namespace testing
