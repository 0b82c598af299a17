// The positions of a find text in one large file, found on several threads at once in pieces
// read ahead of the serial scan that applies the engine's rules to them in file order.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "engine/byte_search.h"
#include "engine/candidate_source.h"
#include "platform/files.h"
#include "platform/worker_thread.h"

namespace zentrask::engine {

class ParallelCandidates : public CandidateSource {
  public:
    /// Searches file (length bytes) in pieces of pieceSize bytes; each piece is read with an
    /// overlap of the find length minus one, so an occurrence across a piece boundary is found
    /// by the piece it starts in. The reader of the results searches the first piece itself;
    /// threads workers start when it first asks for a later one, and run at most a few pieces
    /// per thread ahead of it, so memory stays flat in the file's size.
    ParallelCandidates(const platform::File& file, int64_t length, const Needle& needle,
                       size_t findLength, unsigned threads, int64_t pieceSize);
    /// Stops the workers, if any were started, and waits for them.
    ~ParallelCandidates() override;
    ParallelCandidates(const ParallelCandidates&) = delete;
    ParallelCandidates& operator=(const ParallelCandidates&) = delete;

    /// Positions passed are forgotten: the pieces before from's are dropped.
    [[nodiscard]] Result<Step> Next(int64_t from) override;
    /// From the first call on, the workers only count: no position is kept of the pieces not
    /// begun yet, nor of the rest of those begun, from their next read on.
    [[nodiscard]] Result<Counted> CountPiece(int64_t from) override;

  private:
    struct Piece {
        bool done = false;
        std::vector<int64_t> starts;  // rising
        // Set when the piece was only counted from one of its reads on: the occurrences from
        // there, which starts does not hold.
        std::optional<int64_t> count;
        std::optional<Error> error;
    };

    /// The pieces: [0, m_head) when there is a head, then pieceSize bytes each, the first of
    /// them cut short by the head.
    [[nodiscard]] size_t PieceOf(int64_t offset) const;
    [[nodiscard]] int64_t PieceStart(size_t index) const;
    [[nodiscard]] int64_t PieceEnd(size_t index) const;
    void Work();
    /// Searches piece index, reading it into buffer.
    [[nodiscard]] Piece Search(size_t index, std::vector<char>& buffer) const;
    /// Waits for piece index to be searched, then forgets every piece before it.
    Piece& Await(size_t index);

    const platform::File& m_file;
    const int64_t m_length;
    const Needle& m_needle;
    const size_t m_findLength;
    const int64_t m_pieceSize;
    // The first piece is one read long where pieces are longer: the reader has the first
    // positions at once, and where the sink then takes the rest as a count, the workers only
    // count from their first read on.
    const int64_t m_head;
    const size_t m_pieceCount;
    const unsigned m_threads;
    const size_t m_ahead;  // pieces the workers may run ahead of the reader

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Piece> m_pieces;
    size_t m_nextToSearch = 0;
    size_t m_reader = 0;  // the piece the reader is at; earlier ones are forgotten
    // Reads starting at or after this are only counted (read by the workers without the lock).
    std::atomic<int64_t> m_countFrom{INT64_MAX};
    // The piece Next last looked in: done, and left alone by the workers, so Next reads it
    // again without the lock while from stays within it.
    const Piece* m_current = nullptr;
    size_t m_currentIndex = 0;
    size_t m_cursor = 0;  // the first of m_current's starts not yet passed
    bool m_stopping = false;
    std::vector<std::unique_ptr<platform::WorkerThread>> m_workers;  // started after it
};

}  // namespace zentrask::engine
