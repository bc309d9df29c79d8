// The download speed: bytes recorded per one-second slot, averaged over the last ten seconds of real time.
#pragma once
#include <cstdint>
#include <deque>

namespace GameFramework {

class DownloadCounter {
public:
    DownloadCounter(float updateInterval, float recordInterval);

    void Update(float elapseSeconds, float realElapseSeconds);
    void RecordDeltaLength(std::int64_t deltaLength);
    void Reset();

    float UpdateInterval() const { return m_UpdateInterval; }
    float RecordInterval() const { return m_RecordInterval; }
    // Bytes per second.
    float CurrentSpeed() const { return m_CurrentSpeed; }

private:
    struct Slot {
        std::int64_t bytes;
        float seconds;
    };
    float m_UpdateInterval;
    float m_RecordInterval;
    std::deque<Slot> m_Slots;
    std::int64_t m_SlotBytes = 0;
    float m_SlotSeconds = 0;
    float m_CurrentSpeed = 0;
};

}  // namespace GameFramework
