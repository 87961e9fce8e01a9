#include "FrameHistory.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <utility>

namespace {

uint32_t OnesBit(const FrameRecord &record)
{
    return 1u << record.Ones;
}

} // namespace

FrameHistory::FrameHistory(int64_t capacity) : m_capacity(std::max<int64_t>(capacity, 1)) {}

FrameHistory::~FrameHistory() = default;

void FrameHistory::Clear()
{
    m_chunks.clear();
    m_spare.reset();
    m_count = 0;
    m_dropped = 0;
    m_head = 0;
    m_obBeforeFirst = false;
}

void FrameHistory::dropOldest()
{
    m_obBeforeFirst = At(0).has(FrameRecord::Ob);
    ++m_dropped;
    --m_count;
    if (++m_head == ChunkFrames) {
        // Reused only when no snapshot holds it any more; the fence orders
        // the last reads of a snapshot let go on another thread before the
        // writes of its reuse.
        if (m_chunks.front().use_count() == 1) {
            std::atomic_thread_fence(std::memory_order_acquire);
            m_spare = std::move(m_chunks.front());
        }
        m_chunks.erase(m_chunks.begin());
        m_head = 0;
    }
}

void FrameHistory::Append(const FrameRecord &record)
{
    if (m_count == m_capacity)
        dropOldest();

    const int64_t position = m_head + m_count;
    const auto chunkIndex = static_cast<std::size_t>(position / ChunkFrames);
    const auto offset = static_cast<int32_t>(position % ChunkFrames);
    if (chunkIndex == m_chunks.size()) {
        // Left uninitialised: pages are touched as frames arrive.
        m_chunks.push_back(m_spare ? std::move(m_spare) : std::shared_ptr<Chunk>(new Chunk));
    }
    Chunk &chunk = *m_chunks[chunkIndex];
    chunk.Frames[offset] = record;

    Block &block = chunk.Blocks[offset / BlockFrames];
    const bool fired = record.has(FrameRecord::B);
    if (offset % BlockFrames == 0) {
        block = {record.R,     record.R,    fired ? OnesBit(record) : 0u, fired ? 0u : OnesBit(record),
                 record.Flags, record.Flags};
    } else {
        block.RLow = std::min(block.RLow, record.R);
        block.RHigh = std::max(block.RHigh, record.R);
        (fired ? block.FiredOnes : block.QuietOnes) |= OnesBit(record);
        block.AnyFlags = static_cast<uint8_t>(block.AnyFlags | record.Flags);
        block.AllFlags = static_cast<uint8_t>(block.AllFlags & record.Flags);
    }
    ++m_count;
}

FrameSnapshot FrameHistory::Snapshot() const
{
    FrameSnapshot snapshot;
    snapshot.m_chunks.assign(m_chunks.begin(), m_chunks.end());
    snapshot.m_count = m_count;
    snapshot.m_dropped = m_dropped;
    snapshot.m_head = m_head;
    return snapshot;
}

bool FrameHistory::ObBefore(int64_t index) const
{
    if (index <= 0)
        return m_obBeforeFirst;
    return At(index - 1).has(FrameRecord::Ob);
}

void FrameHistory::addFrame(FrameSpan &span, const FrameRecord &record)
{
    span.RLow = std::min(span.RLow, record.R);
    span.RHigh = std::max(span.RHigh, record.R);
    (record.has(FrameRecord::B) ? span.FiredOnes : span.QuietOnes) |= OnesBit(record);
    span.AnyFlags = static_cast<uint8_t>(span.AnyFlags | record.Flags);
    span.AllFlags = static_cast<uint8_t>(span.AllFlags & record.Flags);
}

void FrameHistory::addBlock(FrameSpan &span, const Block &block)
{
    span.RLow = std::min(span.RLow, block.RLow);
    span.RHigh = std::max(span.RHigh, block.RHigh);
    span.FiredOnes |= block.FiredOnes;
    span.QuietOnes |= block.QuietOnes;
    span.AnyFlags = static_cast<uint8_t>(span.AnyFlags | block.AnyFlags);
    span.AllFlags = static_cast<uint8_t>(span.AllFlags & block.AllFlags);
}

FrameSpan FrameHistory::Summarize(int64_t first, int64_t count) const
{
    FrameSpan span;
    const int64_t begin = std::max<int64_t>(first, 0);
    const int64_t end = std::min(first + std::max<int64_t>(count, 0), m_count);
    if (begin >= end)
        return span;

    span.Count = end - begin;
    span.AllFlags = 0xFF;
    // N and Z only ever count up within a run: the ends give their range.
    const FrameRecord &firstRecord = At(begin);
    const FrameRecord &lastRecord = At(end - 1);
    span.NFirst = firstRecord.N;
    span.NLast = lastRecord.N;
    span.ZFirst = firstRecord.Z;
    span.ZLast = lastRecord.Z;

    int64_t index = begin;
    while (index < end) {
        const int64_t position = m_head + index;
        const Chunk &chunk = *m_chunks[static_cast<std::size_t>(position / ChunkFrames)];
        const auto offset = static_cast<int32_t>(position % ChunkFrames);
        // A whole block lies in the range; it cannot hold dropped frames,
        // since those come before index 0.
        if (offset % BlockFrames == 0 && end - index >= BlockFrames) {
            addBlock(span, chunk.Blocks[offset / BlockFrames]);
            index += BlockFrames;
            continue;
        }
        // Single frames up to the next block boundary (or the range's end),
        // all within this chunk.
        const int64_t toBoundary = BlockFrames - offset % BlockFrames;
        const int64_t stop = std::min(end, index + toBoundary);
        for (int32_t k = offset; index < stop; ++index, ++k)
            addFrame(span, chunk.Frames[k]);
    }
    return span;
}

std::size_t FrameHistory::BytesHeld() const
{
    return (m_chunks.size() + (m_spare ? 1 : 0)) * sizeof(Chunk);
}
