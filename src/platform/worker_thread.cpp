// Worker threads with small stacks.
#include "platform/worker_thread.h"

#include <cstdlib>

namespace zentrask::platform {
namespace {

// Ample for a search's worker, and under the sanitizers too.
constexpr size_t kStackSize = size_t{1} << 20;

}  // namespace

WorkerThread::WorkerThread(std::function<void()> work) : m_work(std::move(work)) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kStackSize);
    const int started = pthread_create(&m_thread, &attributes, &WorkerThread::Run, this);
    pthread_attr_destroy(&attributes);
    // As std::thread does, though it would throw: a thread that cannot start is no state to
    // carry on from.
    if (started != 0)
        std::abort();
}

WorkerThread::~WorkerThread() {
    pthread_join(m_thread, nullptr);
}

void* WorkerThread::Run(void* self) {
    static_cast<WorkerThread*>(self)->m_work();
    return nullptr;
}

}  // namespace zentrask::platform
