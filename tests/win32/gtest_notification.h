// GoogleTest's Notification, for MinGW's win32 thread model, whose library
// has no std::mutex or std::condition_variable. Force-included before
// GoogleTest's own headers, which then leave theirs out. The tests run on
// one thread; only GoogleTest's thread helpers would ever wait here.
#ifndef QUORVEL_TESTS_WIN32_GTEST_NOTIFICATION_H_
#define QUORVEL_TESTS_WIN32_GTEST_NOTIFICATION_H_

#include <atomic>

namespace testing {
namespace internal {

class Notification {
 public:
  Notification() = default;
  Notification(const Notification&) = delete;
  Notification& operator=(const Notification&) = delete;

  void Notify() { notified_.store(true, std::memory_order_release); }
  void WaitForNotification() {
    while (!notified_.load(std::memory_order_acquire)) {
    }
  }

 private:
  std::atomic<bool> notified_{false};
};

}  // namespace internal
}  // namespace testing

#endif  // QUORVEL_TESTS_WIN32_GTEST_NOTIFICATION_H_
