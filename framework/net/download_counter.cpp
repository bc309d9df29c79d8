// The speed counter's slots and average.
#include "framework/net/download_counter.h"

namespace GameFramework {

DownloadCounter::DownloadCounter(float updateInterval, float recordInterval)
    : m_UpdateInterval(updateInterval), m_RecordInterval(recordInterval) {}

void DownloadCounter::Reset() {
    m_Slots.clear();
    m_SlotBytes = 0;
    m_SlotSeconds = 0;
    m_CurrentSpeed = 0;
}

void DownloadCounter::RecordDeltaLength(std::int64_t deltaLength) {
    if (deltaLength > 0) m_SlotBytes += deltaLength;
}

void DownloadCounter::Update(float, float realElapseSeconds) {
    m_SlotSeconds += realElapseSeconds;
    if (m_SlotSeconds < m_UpdateInterval) return;
    m_Slots.push_back({m_SlotBytes, m_SlotSeconds});
    m_SlotBytes = 0;
    m_SlotSeconds = 0;
    float covered = 0;
    std::int64_t bytes = 0;
    for (const auto& slot : m_Slots) {
        covered += slot.seconds;
        bytes += slot.bytes;
    }
    while (m_Slots.size() > 1 && covered - m_Slots.front().seconds >= m_RecordInterval) {
        covered -= m_Slots.front().seconds;
        bytes -= m_Slots.front().bytes;
        m_Slots.pop_front();
    }
    m_CurrentSpeed = covered > 0 ? static_cast<float>(bytes) / covered : 0.f;
}

}  // namespace GameFramework
