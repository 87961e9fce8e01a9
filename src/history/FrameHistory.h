#pragma once

#include "FrameRecord.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

// What a stretch of frames shows on one pixel column of a chart.
struct FrameSpan {
    int64_t Count = 0;
    float RLow = std::numeric_limits<float>::infinity();
    float RHigh = -std::numeric_limits<float>::infinity();
    uint32_t FiredOnes = 0; // bit a: some frame with a ones fired
    uint32_t QuietOnes = 0; // bit a: some frame with a ones did not fire
    uint8_t AnyFlags = 0;   // FrameRecord flags set in some frame
    uint8_t AllFlags = 0;   // FrameRecord flags set in every frame
    int32_t NFirst = 0, NLast = 0;
    int32_t ZFirst = 0, ZLast = 0;
};

class FrameSnapshot;

// The frames of one run, oldest first, up to a capacity; beyond it the oldest
// frames are dropped one by one and counted. Memory is taken in chunks as
// the run grows (about 16.3 bytes a frame) and nothing before the first frame.
//
// Frames are numbered from 1 in the order they were appended, dropped ones
// included: the frame at index i (0-based among those kept) is frame
// Dropped() + i + 1.
class FrameHistory {
public:
    // About three hours of frames at a 1 ms pause.
    static constexpr int64_t DefaultCapacity = 10'000'000;

    explicit FrameHistory(int64_t capacity = DefaultCapacity);
    ~FrameHistory();
    FrameHistory(const FrameHistory &) = delete;
    FrameHistory &operator=(const FrameHistory &) = delete;

    // Forgets every frame and gives the memory back.
    void Clear();
    void Append(const FrameRecord &record);

    int64_t Capacity() const { return m_capacity; }
    int64_t Count() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    int64_t Dropped() const { return m_dropped; }
    // Numbers of the oldest and the newest frame kept (LastFrame() <
    // FirstFrame() while empty).
    int64_t FirstFrame() const { return m_dropped + 1; }
    int64_t LastFrame() const { return m_dropped + m_count; }

    // index in 0..Count() - 1.
    const FrameRecord &At(int64_t index) const;
    // The latch Ob before the frame at `index`: that of the frame before it,
    // dropped or not, and off before the run's first frame.
    bool ObBefore(int64_t index) const;

    // The frames at index first .. first + count - 1 (clamped to those kept),
    // summarised. Costs a step per 64 frames, plus at most 126 single frames.
    FrameSpan Summarize(int64_t first, int64_t count) const;

    // Bytes held for frames, in use or not.
    std::size_t BytesHeld() const;

    // The frames kept now, as they are now: frames appended later, dropped
    // or cleared do not change it. Costs a pointer per chunk; the chunks it
    // holds stay in memory until it goes (a save of the whole history while
    // the run goes on may hold up to twice the history's memory).
    FrameSnapshot Snapshot() const;

    static constexpr int32_t ChunkFrames = 1 << 16;
    static constexpr int32_t BlockFrames = 64;

private:
    struct Block {
        float RLow, RHigh;
        uint32_t FiredOnes, QuietOnes;
        uint8_t AnyFlags, AllFlags;
    };
    struct Chunk {
        FrameRecord Frames[ChunkFrames];
        Block Blocks[ChunkFrames / BlockFrames];
    };

    void dropOldest();
    static void addFrame(FrameSpan &span, const FrameRecord &record);
    static void addBlock(FrameSpan &span, const Block &block);

    int64_t m_capacity;
    int64_t m_count = 0;
    int64_t m_dropped = 0;
    int32_t m_head = 0; // index of the oldest frame in the first chunk
    bool m_obBeforeFirst = false;
    // Shared with the snapshots taken of them. A vector: the oldest goes
    // once in ChunkFrames frames, every frame looks one up.
    std::vector<std::shared_ptr<Chunk>> m_chunks;
    std::shared_ptr<Chunk> m_spare; // the last chunk let go, reused next

    friend class FrameSnapshot;
};

// Frames of a FrameHistory taken at one moment. Safe to read on another
// thread while the history goes on on its own: a frame once recorded is
// never written again, and a chunk that a snapshot holds is never reused.
class FrameSnapshot {
public:
    FrameSnapshot() = default;

    int64_t Count() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    int64_t Dropped() const { return m_dropped; }
    int64_t FirstFrame() const { return m_dropped + 1; }
    int64_t LastFrame() const { return m_dropped + m_count; }
    // index in 0..Count() - 1.
    const FrameRecord &At(int64_t index) const;

private:
    friend class FrameHistory;

    std::vector<std::shared_ptr<const FrameHistory::Chunk>> m_chunks;
    int64_t m_count = 0;
    int64_t m_dropped = 0;
    int32_t m_head = 0;
};

// At() is inline: the chart, the CSV and the frame displays read frames one
// by one, hundreds of thousands of them.
inline const FrameRecord &FrameHistory::At(int64_t index) const
{
    if (index < 0 || index >= m_count)
        throw std::out_of_range("no such frame in the history");
    const int64_t position = m_head + index;
    return m_chunks[static_cast<std::size_t>(position / ChunkFrames)]->Frames[position % ChunkFrames];
}

inline const FrameRecord &FrameSnapshot::At(int64_t index) const
{
    if (index < 0 || index >= m_count)
        throw std::out_of_range("no such frame in the snapshot");
    const int64_t position = m_head + index;
    return m_chunks[static_cast<std::size_t>(position / FrameHistory::ChunkFrames)]
        ->Frames[position % FrameHistory::ChunkFrames];
}
