// The rest of a replace scan of one large file where every hit is replaced, on several threads:
// each worker reads a piece, builds its new bytes, and hands them on when the pieces before it
// have been, so the bytes are written while the cache of the processor that built them still
// holds them. A piece is built as if no hit of the piece before ran into it; one after a hit
// that does is built again from that hit's end, so the hits are those one thread finds (none
// overlapping the one before).
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "engine/byte_search.h"
#include "engine/scan.h"
#include "platform/files.h"

namespace zentrask::engine {

/// One piece of the old file and what replacing its hits makes of it.
class RewrittenPiece {
  public:
    /// The new bytes come in parts, in order: built bytes, or a run of old bytes unchanged.
    struct Part {
        bool built = false;
        /// An unchanged run that holds a hole of a sparse file: the output writes it keeping
        /// the hole.
        bool holdsHole = false;
        size_t offset = 0;  // in the built bytes or in the old ones
        size_t length = 0;
    };

    /// The new bytes of the old ones [from(), end()).
    [[nodiscard]] const std::vector<Part>& parts() const { return m_parts; }
    [[nodiscard]] std::string_view Bytes(const Part& part) const {
        return {(part.built ? m_built.data() : m_old.data()) + part.offset, part.length};
    }
    /// Where an unchanged run stood in the old file.
    [[nodiscard]] int64_t OldOffset(const Part& part) const {
        return m_start + static_cast<int64_t>(part.offset);
    }
    [[nodiscard]] int64_t from() const { return m_from; }
    /// Past the piece's last byte, or past its last hit where that runs on into the next piece.
    [[nodiscard]] int64_t end() const { return m_end; }
    /// How many hits were replaced.
    [[nodiscard]] int64_t hitCount() const { return m_hitCount; }
    /// The file offsets of the replaced hits, rising, where RewriteInPieces was asked to keep
    /// them (one for every hit costs as much as a copy of several bytes of each).
    [[nodiscard]] const std::vector<int64_t>& hits() const { return m_hits; }
    /// The old bytes [offset, offset + length), within [from(), end()).
    [[nodiscard]] std::string_view Old(int64_t offset, int64_t length) const {
        return {m_old.data() + (offset - m_start), static_cast<size_t>(length)};
    }

  private:
    friend class PieceBuilder;

    // Room for size more built bytes (m_built may move).
    char* BuiltRoom(size_t size);
    void AddBuilt(size_t length);
    void AddOld(size_t offset, size_t length, bool holdsHole);

    int64_t m_start = 0;  // the file offset of m_old[0]
    int64_t m_owned = 0;  // the pieces' edge: the piece's hits start in [m_start, m_owned)
    size_t m_oldLength = 0;
    std::vector<char> m_old;  // with room for whole copy steps past m_oldLength
    std::vector<char> m_built;
    size_t m_builtLength = 0;
    std::vector<Part> m_parts;
    std::vector<int64_t> m_hits;
    int64_t m_hitCount = 0;
    int64_t m_lastHitEnd = 0;          // past the last hit's old bytes; m_from without hits
    std::vector<const char*> m_found;  // a stretch's hits, while building
    int64_t m_from = 0;
    int64_t m_end = 0;
};

/// Takes the pieces of a rewrite in file order, one at a time, each on the thread that built it.
class PieceWriter {
  public:
    virtual ~PieceWriter() = default;
    virtual void Take(const RewrittenPiece& piece) = 0;
};

/// Replaces every hit of options.find (searched with needle) in the old bytes [from, length) of
/// file by options.replace, on workers threads in pieces of pieceSize bytes, and hands the
/// pieces to writer in file order, with their hits' offsets where keepHits. Calls progress on the
/// calling thread now and then, with the hits handed over so far and the end of the last piece
/// handed over; when it returns false no piece is handed over after the one being handed over, and
/// the result is false. Fails when a piece could not be read, also when the file has been cut short
/// (the pieces before it have been handed over).
[[nodiscard]] Result<bool> RewriteInPieces(
    const platform::File& file, int64_t from, int64_t length, const Needle& needle,
    const ScanOptions& options, unsigned workers, int64_t pieceSize, bool keepHits,
    PieceWriter& writer, const std::function<bool(int64_t hits, int64_t end)>& progress);

}  // namespace zentrask::engine
