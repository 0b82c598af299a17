// Unified diff from known changes: the old file is read once, line by line, and only the
// lines of the hunks being shown are held.
#include "cli/unified_diff.h"

#include <string.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <optional>
#include <utility>

namespace zentrask::cli {
namespace {

constexpr size_t kContextLines = 3;
constexpr size_t kReadBlock = size_t{1} << 20;
// A "line" longer than this is no line a reader wants to see whole, and would be held whole.
constexpr size_t kLongestLine = size_t{16} << 20;

Error TooLong() {
    return Error{0, "a line is longer than 16 MiB"};
}

// The number of LF bytes in [begin, end), eight bytes at a time: the count of line ends is
// the whole cost of the stretches between hunks.
int64_t CountLineEnds(const char* begin, const char* end) {
    constexpr uint64_t kOnes = 0x0101010101010101;
    constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7F;
    int64_t count = 0;
    for (; end - begin >= 8; begin += 8) {
        uint64_t word = 0;
        std::memcpy(&word, begin, 8);
        const uint64_t x = word ^ (kOnes * '\n');  // a zero byte where an LF was
        // One in each byte that is zero, exactly (no carries between bytes); the product sums
        // them into the top byte.
        const uint64_t zeros = (~(((x & kLow7) + kLow7) | x) & ~kLow7) >> 7;
        count += static_cast<int64_t>((zeros * kOnes) >> 56);
    }
    return count + std::count(begin, end, '\n');
}

// The old file's lines, each with its LF.
class LineReader {
  public:
    explicit LineReader(const ReadOldBytes& read) : m_read(read) {}

    /// The next line, "" at the end of the file.
    Result<std::string> Next() {
        for (;;) {
            const size_t lf = m_buffer.find('\n', m_pos);
            if (lf != std::string::npos || (m_end && m_pos < m_buffer.size())) {
                const size_t end = lf != std::string::npos ? lf + 1 : m_buffer.size();
                if (end - m_pos > kLongestLine) {
                    return TooLong();
                }
                std::string line = m_buffer.substr(m_pos, end - m_pos);
                m_pos = end;
                return line;
            }
            if (m_end) {
                return std::string();
            }
            if (m_buffer.size() - m_pos > kLongestLine) {
                return TooLong();
            }
            Result<void> read = ReadMore();
            if (!read) {
                return read.error();
            }
        }
    }

    /// Passes over the lines that end before target, faster than Next, and gives the number of
    /// them; the last keep of them are added to the end of kept.
    Result<int64_t> SkipBefore(int64_t target, size_t keep, std::deque<std::string>& kept) {
        int64_t skipped = 0;
        for (;;) {
            const size_t limit = static_cast<size_t>(
                std::min<int64_t>(static_cast<int64_t>(m_buffer.size()), target - m_start));
            const char* from = m_buffer.data() + m_pos;
            const auto* lastLf =
                limit > m_pos ? static_cast<const char*>(::memrchr(from, '\n', limit - m_pos))
                              : nullptr;
            if (lastLf != nullptr) {
                const size_t end = static_cast<size_t>(lastLf - m_buffer.data()) + 1;
                std::vector<std::string> last;
                for (size_t lineEnd = end; last.size() < keep && lineEnd > m_pos;) {
                    const size_t lf = lineEnd >= m_pos + 2 ? m_buffer.rfind('\n', lineEnd - 2)
                                                           : std::string::npos;
                    const size_t begin = lf == std::string::npos || lf < m_pos ? m_pos : lf + 1;
                    last.push_back(m_buffer.substr(begin, lineEnd - begin));
                    lineEnd = begin;
                }
                kept.insert(kept.end(), last.rbegin(), last.rend());
                while (kept.size() > keep) {
                    kept.pop_front();
                }
                skipped += CountLineEnds(from, std::as_const(m_buffer).data() + end);
                m_pos = end;
            }
            if (limit < m_buffer.size() || m_end) {
                return skipped;
            }
            if (m_buffer.size() - m_pos > kLongestLine) {
                return TooLong();
            }
            Result<void> read = ReadMore();
            if (!read) {
                return read.error();
            }
        }
    }

    /// The offset of the line that Next gives next.
    [[nodiscard]] int64_t offset() const { return m_start + static_cast<int64_t>(m_pos); }

  private:
    // Drops the lines given out and reads the next block.
    Result<void> ReadMore() {
        m_start += static_cast<int64_t>(m_pos);
        m_buffer.erase(0, m_pos);
        m_pos = 0;
        Result<std::string> block =
            m_read(m_start + static_cast<int64_t>(m_buffer.size()), kReadBlock);
        if (!block) {
            return block.error();
        }
        m_end = block->empty();
        m_buffer += *block;
        return {};
    }

    const ReadOldBytes& m_read;
    std::string m_buffer;
    size_t m_pos = 0;
    int64_t m_start = 0;  ///< the offset of m_buffer's first byte
    bool m_end = false;
};

std::vector<std::string> SplitLines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t begin = 0;
    while (begin < bytes.size()) {
        const size_t lf = bytes.find('\n', begin);
        const size_t end = lf == std::string::npos ? bytes.size() : lf + 1;
        lines.push_back(bytes.substr(begin, end - begin));
        begin = end;
    }
    return lines;
}

// Builds the hunks from the old file's lines, in order: each unchanged line, and each run of
// old lines with changes together with the new lines it becomes.
class HunkWriter {
  public:
    HunkWriter(int64_t maxLines, std::string& out) : m_maxLines(maxLines), m_out(out) {}

    void Unchanged(std::string line) {
        ++m_oldLine;
        ++m_newLine;
        if (!m_open) {
            m_leading.push_back(std::move(line));
            if (m_leading.size() > kContextLines) {
                m_leading.pop_front();
            }
            return;
        }
        m_after.push_back(std::move(line));
        // Two hunks whose contexts would meet are one.
        if (m_after.size() == 2 * kContextLines + 1) {
            for (size_t i = 0; i < kContextLines; ++i) {
                Add(' ', m_after[i]);
            }
            Flush();
            m_open = false;
            m_leading.assign(m_after.end() - kContextLines, m_after.end());
            m_after.clear();
        }
    }

    /// count unchanged lines while no hunk is open, the last of them being last.
    void Skipped(int64_t count, std::deque<std::string>& last) {
        m_oldLine += count;
        m_newLine += count;
        for (std::string& line : last) {
            m_leading.push_back(std::move(line));
        }
        while (m_leading.size() > kContextLines) {
            m_leading.pop_front();
        }
    }

    void Changed(const std::vector<std::string>& oldLines,
                 const std::vector<std::string>& newLines) {
        if (!m_open) {
            m_open = true;
            m_oldStart = m_oldLine - static_cast<int64_t>(m_leading.size()) + 1;
            m_newStart = m_newLine - static_cast<int64_t>(m_leading.size()) + 1;
            for (const std::string& line : m_leading) {
                Add(' ', line);
            }
            m_leading.clear();
        } else {
            for (const std::string& line : m_after) {
                Add(' ', line);
            }
            m_after.clear();
        }
        for (const std::string& line : oldLines) {
            Add('-', line);
        }
        for (const std::string& line : newLines) {
            Add('+', line);
        }
        m_oldLine += static_cast<int64_t>(oldLines.size());
        m_newLine += static_cast<int64_t>(newLines.size());
    }

    void Finish() {
        if (m_open) {
            for (size_t i = 0; i < m_after.size() && i < kContextLines; ++i) {
                Add(' ', m_after[i]);
            }
            Flush();
        }
    }

    [[nodiscard]] bool open() const { return m_open; }
    [[nodiscard]] int64_t leftOut() const { return m_leftOut; }

  private:
    struct Line {
        char kind;
        std::string bytes;
    };

    // Past the cut, lines are only counted; the hunk at the cut goes out with what it has.
    void Add(char kind, const std::string& bytes) {
        if (m_shown >= m_maxLines) {
            ++m_leftOut;
            return;
        }
        m_body.push_back({kind, bytes});
        m_bodyOld += kind != '+' ? 1 : 0;
        m_bodyNew += kind != '-' ? 1 : 0;
        if (++m_shown == m_maxLines) {
            Flush();
        }
    }

    void Flush() {
        // A cut that falls in the leading context of a hunk leaves it nothing to show.
        if (m_bodyOld + m_bodyNew == 2 * static_cast<int64_t>(m_body.size())) {
            m_leftOut += static_cast<int64_t>(m_body.size());
            m_body.clear();
            m_bodyOld = 0;
            m_bodyNew = 0;
            return;
        }
        m_out +=
            "@@ -" + Range(m_oldStart, m_bodyOld) + " +" + Range(m_newStart, m_bodyNew) + " @@\n";
        for (const Line& line : m_body) {
            m_out += line.kind;
            m_out += line.bytes;
            if (line.bytes.empty() || line.bytes.back() != '\n') {
                m_out += "\n\\ No newline at end of file\n";
            }
        }
        m_body.clear();
        m_bodyOld = 0;
        m_bodyNew = 0;
    }

    // "start,count" as diff writes it: the count left out when it is 1, and an empty range
    // named by the line before it.
    static std::string Range(int64_t start, int64_t count) {
        if (count == 1) {
            return std::to_string(start);
        }
        return std::to_string(count == 0 ? start - 1 : start) + "," + std::to_string(count);
    }

    int64_t m_maxLines;
    std::string& m_out;
    int64_t m_oldLine = 0;              ///< old lines gone by
    int64_t m_newLine = 0;              ///< new lines gone by
    std::deque<std::string> m_leading;  ///< the last unchanged lines while no hunk is open
    bool m_open = false;
    int64_t m_oldStart = 0;
    int64_t m_newStart = 0;
    std::vector<std::string> m_after;  ///< unchanged lines since the open hunk's last change
    std::vector<Line> m_body;          ///< the open hunk's lines not yet written
    int64_t m_bodyOld = 0;
    int64_t m_bodyNew = 0;
    int64_t m_shown = 0;
    int64_t m_leftOut = 0;
};

Error FileChanged() {
    return Error{0, "the file changed while its diff was made"};
}

}  // namespace

Result<UnifiedDiff> DiffOfChanges(const ReadOldBytes& read, const std::vector<ByteChange>& changes,
                                  int64_t maxLines) {
    UnifiedDiff diff;
    HunkWriter hunks(maxLines, diff.hunks);
    LineReader reader(read);
    size_t next = 0;  // the first change not yet applied
    for (;;) {
        // Between hunks only the count of lines and the last few of them matter.
        if (!hunks.open()) {
            if (next == changes.size()) {
                break;
            }
            std::deque<std::string> last;
            Result<int64_t> skipped = reader.SkipBefore(changes[next].offset, kContextLines, last);
            if (!skipped) {
                return skipped.error();
            }
            hunks.Skipped(*skipped, last);
        }
        const int64_t start = reader.offset();
        Result<std::string> line = reader.Next();
        if (!line) {
            return line.error();
        }
        if (line->empty()) {
            break;
        }
        if (next == changes.size() ||
            changes[next].offset >= start + static_cast<int64_t>(line->size())) {
            hunks.Unchanged(std::move(line).value());
            continue;
        }
        // The run goes on while a change reaches past its last line, or while its new bytes
        // end inside a line (a line end replaced by nothing joins two lines).
        std::vector<std::string> oldLines{*line};
        std::string oldBytes = std::move(line).value();
        std::string newBytes;
        int64_t copied = start;  // the old bytes before this offset are in newBytes
        for (;;) {
            const int64_t end = start + static_cast<int64_t>(oldBytes.size());
            while (next < changes.size() &&
                   changes[next].offset + static_cast<int64_t>(changes[next].oldBytes.size()) <=
                       end) {
                const ByteChange& change = changes[next];
                if (change.offset < copied ||
                    oldBytes.compare(static_cast<size_t>(change.offset - start),
                                     change.oldBytes.size(), change.oldBytes) != 0) {
                    return FileChanged();
                }
                newBytes.append(oldBytes, static_cast<size_t>(copied - start),
                                static_cast<size_t>(change.offset - copied));
                newBytes += change.newBytes;
                copied = change.offset + static_cast<int64_t>(change.oldBytes.size());
                ++next;
            }
            const bool reachesOn = next < changes.size() && changes[next].offset < end;
            if (!reachesOn) {
                newBytes.append(oldBytes, static_cast<size_t>(copied - start));
                copied = end;
                if (newBytes.empty() || newBytes.back() == '\n') {
                    break;
                }
            }
            Result<std::string> more = reader.Next();
            if (!more) {
                return more.error();
            }
            if (more->empty()) {
                if (reachesOn) {
                    return FileChanged();
                }
                break;
            }
            oldBytes += *more;
            if (oldBytes.size() > kLongestLine) {
                return TooLong();
            }
            oldLines.push_back(std::move(more).value());
        }
        hunks.Changed(oldLines, SplitLines(newBytes));
    }
    if (next != changes.size()) {
        return FileChanged();
    }
    hunks.Finish();
    diff.linesLeftOut = hunks.leftOut();
    return diff;
}

}  // namespace zentrask::cli
