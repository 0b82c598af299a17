// Ordered output of the workers.
#include "cli/ordered_output.h"

#include <utility>

namespace zentrask::cli {

OrderedOutput::OrderedOutput(Writer write, size_t holdLimit)
    : m_write(std::move(write)), m_holdLimit(holdLimit) {}

OrderedOutput::Slot& OrderedOutput::SlotLocked(size_t index) {
    while (m_head + m_slots.size() <= index) {
        m_slots.emplace_back();
    }
    return m_slots[index - m_head];
}

void OrderedOutput::Append(size_t index, Stream stream, std::string_view text) {
    if (text.empty()) {
        return;
    }
    std::unique_lock lock(m_mutex);
    m_headMoved.wait(lock,
                     [&] { return index == m_head || SlotLocked(index).heldBytes < m_holdLimit; });
    if (index == m_head) {
        m_write(stream, text);
        return;
    }
    Slot& slot = SlotLocked(index);
    slot.held[static_cast<int>(stream)].append(text);
    slot.heldBytes += text.size();
}

void OrderedOutput::Finish(size_t index) {
    std::lock_guard lock(m_mutex);
    SlotLocked(index).finished = true;
    AdvanceLocked();
}

void OrderedOutput::AdvanceLocked() {
    bool moved = false;
    // Only the files from the head on are kept: those in flight and those done after it.
    while (!m_slots.empty() && m_slots.front().finished) {
        m_slots.pop_front();
        ++m_head;
        moved = true;
        if (m_slots.empty()) {
            break;
        }
        // The new head's held text goes out now; whatever it adds later streams straight on.
        Slot& slot = m_slots.front();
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
