// GoogleTest for the Windows tests, built single-threaded
// (GTEST_IS_THREADSAFE=0), force-included before its own headers.
//
// Thread-safe, its Windows ThreadLocal starts a watcher thread the first time
// a test sets a thread-local value. Under Wine a process that ends while a
// thread of its own is still starting can die with SIGSEGV: Wine's handler
// for the signal that stops the thread finds no thread block yet. The test
// then passes and its process crashes. Single-threaded, GoogleTest starts no
// thread, like the tool it tests.
//
// The Windows death-test code still wants AutoHandle, which GoogleTest only
// declares in its thread-safe build: here is the same class.
#ifndef QUORVEL_TESTS_WIN32_GTEST_SINGLE_THREAD_H_
#define QUORVEL_TESTS_WIN32_GTEST_SINGLE_THREAD_H_

namespace testing {
namespace internal {

// Owns a Win32 handle and closes it when reset or destroyed, unless it is
// null or INVALID_HANDLE_VALUE.
class AutoHandle {
 public:
  typedef void* Handle;
  AutoHandle();
  explicit AutoHandle(Handle handle);
  ~AutoHandle();
  AutoHandle(const AutoHandle&) = delete;
  AutoHandle& operator=(const AutoHandle&) = delete;

  Handle Get() const { return handle_; }
  void Reset();
  void Reset(Handle handle);

 private:
  Handle handle_;
};

}  // namespace internal
}  // namespace testing

#endif  // QUORVEL_TESTS_WIN32_GTEST_SINGLE_THREAD_H_
