// The per-file search and rewrite: a pure function of the file, the decoded texts, the flags
// and the sinks it reports to, so that several files can be scanned at once on worker threads.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "engine/byte_search.h"
#include "engine/rewrite_record.h"
#include "platform/files.h"

namespace zentrask::engine {

/// The window the report is modelled on: 1000 bytes (more for long find texts, so that
/// consecutive windows overlap by at least the find length minus one) advancing by 800.
inline constexpr int64_t kWindowStep = 800;
[[nodiscard]] constexpr int64_t WindowLength(int64_t findLength) {
    return findLength + 799 > 1000 ? findLength + 799 : 1000;
}
/// How many bytes of the window around a hit a Hit carries on each side.
inline constexpr size_t kContextBytes = 50;

/// The decoded texts and flags of a scan.
struct ScanOptions {
    std::string find;     ///< decoded find bytes; upper case (a-z only) when !matchCase
    std::string replace;  ///< decoded replace bytes (used only when replaceMode)
    /// When not empty, one mask per find byte: a byte under a mask other than 0xFF is a
    /// wildcard (see Needle), and replace's own wildcards, under replaceMasks, take the bytes
    /// that the find text's wildcards matched (see ReplacementFor).
    std::string findMasks;
    std::string replaceMasks;
    bool matchCase = true;  ///< false: the file's a-z compare as A-Z
    bool replaceMode = false;
    /// A find-only scan of a file at least parallelFrom bytes long searches it on this many
    /// threads, in pieces of pieceSize bytes; the result and the sink's calls for hits come
    /// out exactly as from one thread (progress is told at the ends of pieces). A replace scan
    /// whose sink answers kReplaceRest with at least parallelFrom bytes left rewrites the rest
    /// on up to two of them, in pieces of at most pieceSize bytes (see parallel_rewrite.h),
    /// into the same bytes as one thread, unless its replace text is far longer than its find
    /// text.
    unsigned threads = 1;
    int64_t parallelFrom = int64_t{32} << 20;
    int64_t pieceSize = int64_t{4} << 20;
    /// A find-only scan on one thread of a file at least parallelFrom bytes long searches it
    /// piece by piece, each piece in a mapping of it or in small reads, whichever has proved
    /// faster on the file; the hits are still reported from read bytes. Honoured only once the
    /// mapped-read guard is installed (platform/mapped_read.h), which only the batch program does.
    /// A file found cut short then fails with an error.
    bool mapped = false;
};

/// One hit as the report shows it. The views are valid during the OnHit call only.
struct Hit {
    int64_t position = 0;      ///< 1-based position of the first matched byte
    std::string_view matched;  ///< the file's own bytes at the hit, whatever their case
    /// Up to kContextBytes bytes before the hit that lie in the current window (the window
    /// begins right after the previous handled hit or at a window boundary).
    std::string_view before;
    /// Up to kContextBytes bytes of the current window after the matched bytes.
    std::string_view after;
};

/// What the scan does with a hit. In a find-only scan kReplace and kKeep both go on.
enum class HitAction {
    kReplace,      ///< write the replace bytes in place of the hit (Yes)
    kKeep,         ///< write the matched bytes unchanged (No)
    kStop,         ///< stop at once, writing nothing more (Cancel)
    kReplaceRest,  ///< kReplace for this and every further hit of the file, without more calls
    kKeepRest,     ///< kKeep for this and every further hit of the file, without more calls
};

/// Where a scan reports. One sink serves one scan; it need not be thread-safe.
class HitSink {
  public:
    virtual ~HitSink() = default;
    /// Called for every hit in rising position until a *Rest action is returned.
    virtual HitAction OnHit(const Hit& hit) = 0;
    /// Called after a hit that OnHit did not stop has been handled (written, in a replace
    /// scan) with the hits counted so far; returning false stops the scan there.
    virtual bool AfterHit(int64_t hitsSoFar) {
        (void)hitsSoFar;
        return true;
    }
    /// Called between large blocks of work with the hits counted so far (also while no hit
    /// is reported one by one) and the bytes of the file searched through so far, so that
    /// progress shows between hits too; returning false stops the scan as kStop does.
    virtual bool OnProgress(int64_t hitsSoFar, int64_t bytesSearched) {
        (void)hitsSoFar;
        (void)bytesSearched;
        return true;
    }
    /// Called once when the whole file has been scanned (not after a stop); returning false
    /// stops the scan there: in a replace run nothing is put in place.
    virtual bool OnEnd(int64_t hits) {
        (void)hits;
        return true;
    }
};

/// Where a replace scan writes the new file, in order: pieces of new bytes, and ranges of the
/// old file that stay as they are, which the output copies without the scan's help. Not called
/// before the first hit: a file without hits is never rewritten, and its folder is never
/// touched. A call returns false when its bytes could not be written (the scan goes on; the
/// length check fails).
class ByteOutput {
  public:
    virtual ~ByteOutput() = default;
    /// Takes the next new bytes (valid during the call only).
    virtual bool Write(std::string_view bytes) = 0;
    /// The old file's bytes [offset, offset + length) come next, unchanged. held is the scan's
    /// own copy of them (valid during the call only), or empty when they have left its buffer.
    virtual bool Keep(int64_t offset, int64_t length, std::string_view held) = 0;
};

struct ScanResult {
    int64_t hits = 0;          ///< hits found (handled or not)
    int64_t fileLength = 0;    ///< length of the file when the scan began
    int64_t lengthDelta = 0;   ///< sum over written hits of written length minus find length
    int64_t bytesWritten = 0;  ///< bytes accepted by the output
    bool stopped = false;      ///< ended by kStop, AfterHit, OnProgress or OnEnd
    bool writeFailed = false;  ///< the output refused some bytes
};

/// The bytes a replace scan writes for a hit whose bytes are matched: options.replace, with
/// its wildcards filled from the bytes that the find text's wildcards matched.
[[nodiscard]] std::string ReplacementFor(const ScanOptions& options, std::string_view matched);

/// Finds every occurrence of options.find in file from its first byte on. Find-only: every
/// occurrence, overlapping ones included. Replace: occurrences never overlap; the bytes of the
/// file pass to output with each handled hit replaced by the chosen bytes (output may be null:
/// nothing is written and writeFailed is set at the first hit). Fails only when the file
/// cannot be read; a find text that is empty finds nothing. A replace scan that runs to its end
/// gives digest (when not null) every byte of the file and every replaced hit.
[[nodiscard]] Result<ScanResult> ScanFile(const platform::File& file, const ScanOptions& options,
                                          HitSink& sink, ByteOutput* output,
                                          RewriteDigest* digest = nullptr);

/// Scans without an output of one file after another with the same options (a worker's share
/// of a find or a dry run over a tree): the search is made from the find text once, and the
/// read buffer is kept from one file to the next, where a small file would otherwise cost
/// more to set up than to search.
class FileScanner {
  public:
    /// options must outlive the scanner.
    explicit FileScanner(const ScanOptions& options);

    /// Room for the first bytes of the next file, for a caller that reads them as it opens
    /// the file (File::OpenInWithHead).
    [[nodiscard]] char* head() { return m_buffer.data(); }
    [[nodiscard]] size_t headCapacity() const { return kHeadCapacity; }

    /// ScanFile of file with these options and no output; its first headLength bytes are in
    /// head() already.
    [[nodiscard]] Result<ScanResult> Scan(const platform::File& file, HitSink& sink,
                                          size_t headLength = 0);

  private:
    static constexpr size_t kHeadCapacity = size_t{64} << 10;

    const ScanOptions& m_options;
    Needle m_needle;
    std::vector<char> m_buffer;
};

}  // namespace zentrask::engine
