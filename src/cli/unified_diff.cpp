// Unified diff from known changes: the old file is read once, line by line, and only the
// lines of the hunks being shown are held.
#include "cli/unified_diff.h"

#include <deque>
#include <optional>
#include <utility>

namespace zentrask::cli {
namespace {

constexpr size_t kContextLines = 3;
constexpr size_t kReadBlock = size_t{64} << 10;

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
                std::string line = m_buffer.substr(m_pos, end - m_pos);
                m_pos = end;
                return line;
            }
            if (m_end) {
                return std::string();
            }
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
        }
    }

    /// The offset of the line that Next gives next.
    [[nodiscard]] int64_t offset() const { return m_start + static_cast<int64_t>(m_pos); }

  private:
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

Error Changed() {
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
                    return Changed();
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
                    return Changed();
                }
                break;
            }
            oldBytes += *more;
            oldLines.push_back(std::move(more).value());
        }
        hunks.Changed(oldLines, SplitLines(newBytes));
    }
    if (next != changes.size()) {
        return Changed();
    }
    hunks.Finish();
    diff.linesLeftOut = hunks.leftOut();
    return diff;
}

}  // namespace zentrask::cli
