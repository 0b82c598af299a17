// Ordered output of the workers.
#include "cli/ordered_output.h"

#include <utility>

namespace zentrask::cli {

OrderedOutput::OrderedOutput(size_t fileCount, Writer write, size_t holdLimit)
    : m_slots(fileCount), m_write(std::move(write)), m_holdLimit(holdLimit) {}

void OrderedOutput::Append(size_t index, Stream stream, std::string_view text) {
    if (text.empty()) {
        return;
    }
    std::unique_lock lock(m_mutex);
    m_headMoved.wait(lock,
                     [&] { return index == m_head || m_slots[index].heldBytes < m_holdLimit; });
    if (index == m_head) {
        m_write(stream, text);
        return;
    }
    Slot& slot = m_slots[index];
    slot.held[static_cast<int>(stream)].append(text);
    slot.heldBytes += text.size();
}

void OrderedOutput::Finish(size_t index) {
    std::lock_guard lock(m_mutex);
    m_slots[index].finished = true;
    AdvanceLocked();
}

void OrderedOutput::WithLock(const std::function<void()>& f) {
    std::lock_guard lock(m_mutex);
    f();
}

void OrderedOutput::AdvanceLocked() {
    bool moved = false;
    while (m_head < m_slots.size() && m_slots[m_head].finished) {
        ++m_head;
        moved = true;
        if (m_head == m_slots.size()) {
            break;
        }
        // The new head's held text goes out now; whatever it adds later streams straight on.
        Slot& slot = m_slots[m_head];
        for (int stream = 0; stream < kStreamCount; ++stream) {
            if (!slot.held[stream].empty()) {
                m_write(static_cast<Stream>(stream), slot.held[stream]);
                std::string().swap(slot.held[stream]);
            }
        }
        slot.heldBytes = 0;
    }
    if (moved) {
        m_headMoved.notify_all();
    }
}

}  // namespace zentrask::cli
