// A thread for a worker that needs little stack. Its stack is small enough to stay in the C
// library's cache of stacks when the thread ends: the default stacks of many threads do not,
// and unmapping each costs a flush on every processor the process ran on.
#pragma once

#include <pthread.h>

#include <functional>

namespace zentrask::platform {

class WorkerThread {
  public:
    /// Starts work on a thread of its own.
    explicit WorkerThread(std::function<void()> work);
    /// Waits for the work to end.
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

  private:
    static void* Run(void* self);

    std::function<void()> m_work;
    pthread_t m_thread{};
};

}  // namespace zentrask::platform
