// The dump of a file as a table of signed little-endian integers for a spreadsheet.
#include "dumps/integer_dump.h"

#include <algorithm>

#include "core/number_reader.h"
#include "core/text_helpers.h"
#include "platform/files.h"

namespace zentrask::dumps {
namespace {

// Turns a stretch of a file into text lines of tab-separated signed integers, each line starting
// with its number. The prompts come first: both answers must be accepted before either file is
// touched. The dump then opens the input, creates the output and loops over line offsets, while a
// buffered reader hands out the values in file order. The line offset only decides when to stop
// and the reader keeps its own position, so every pass must request exactly the configured number
// of values for the two to stay together.
constexpr size_t kReadPiece = 64 * 1024;

// Sequential reads through a buffer, so a one-column dump does not cost a read per value.
class Reader {
  public:
    // Offset is 0-based, and file must outlive the reader, which keeps only a reference to it.
    Reader(const platform::File& file, int64_t offset) : m_file(file), m_offset(offset) {}

    /// Up to count bytes from the current position (fewer at the end of the file).
    Result<std::string> Take(size_t count) {
        std::string bytes;
        // A value may straddle two pieces, so bytes are gathered until count is reached. An empty
        // piece means the end of the file, and later calls then return empty strings rather than
        // an error.
        while (bytes.size() < count) {
            if (m_next == m_buffer.size()) {
                Result<std::string> piece = m_file.ReadStringAt(m_offset, kReadPiece);
                if (!piece)
                    return piece.error();
                // This must come before the move, which leaves piece without its bytes. m_offset
                // is thus the file position just past the buffer, not the position of the next
                // byte handed out.
                m_offset += static_cast<int64_t>(piece->size());
                m_buffer = std::move(*piece);
                m_next = 0;
                if (m_buffer.empty())
                    break;
            }
            const size_t n = std::min(count - bytes.size(), m_buffer.size() - m_next);
            bytes.append(m_buffer, m_next, n);
            m_next += n;
        }
        return bytes;
    }

  private:
    const platform::File& m_file;
    int64_t m_offset;
    std::string m_buffer;
    size_t m_next = 0;
};

int32_t LittleEndianValue(std::string_view bytes) {
    uint32_t value = 0;
    // Going from the last byte to the first puts the lowest byte in the lowest bits: 2C 01 gives
    // 0x012C, which is 300.
    for (size_t i = bytes.size(); i-- > 0;)
        value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    // Two bytes need their own sign step: FE FF is 65534 in value, and only the cast through
    // int16_t makes it -2.
    if (bytes.size() == 2)
        return static_cast<int16_t>(static_cast<uint16_t>(value));
    return static_cast<int32_t>(value);
}

std::optional<int16_t> ReadNonZero(std::string_view answer) {
    const std::optional<int16_t> value = core::RoundToInt16(core::ReadNumber(answer));
    if (!value || *value == 0)
        return std::nullopt;
    return value;
}

// Everything after the files are open; the first failure ends the dump.
Result<void> WriteLines(const platform::File& input, platform::OutputFile& output, size_t bytes,
                        int16_t columns, int64_t start) {
    Result<int64_t> length = input.Length();
    if (!length)
        return length.error();
    Reader reader(input, start - 1);
    // Widened before multiplying. With 4-byte values and 2 columns a line covers 8 bytes, so a
    // 10-byte file read from start 1 gives lines at offsets 0 and 8, the second with two empty
    // cells.
    const auto lineBytes = static_cast<int64_t>(bytes) * columns;
    std::string line;
    for (int64_t k = 1, offset = start - 1; offset < *length; ++k, offset += lineBytes) {
        line = " " + std::to_string(k) + " ";
        for (int16_t column = 0; column < columns; ++column) {
            Result<std::string> value = reader.Take(bytes);
            if (!value)
                return value.error();
            line += '\t';
            // A value cut by the end of the file is left empty: no number could stand for it
            // without being taken for data.
            if (value->size() == bytes)
                line += std::to_string(LittleEndianValue(*value));
        }
        line += core::kCrLf;
        if (Result<void> written = output.Write(line); !written)
            return written;
    }
    return output.Flush();
}

}  // namespace

void DumpIntegers(core::Dialogs& dialogs, int16_t size, int16_t columns, const std::string& inPath,
                  const std::string& outPath, int64_t start) {
    if (columns < 1)
        return;
    // The input is opened first, so a wrong input path ends the dump before an existing output
    // file is truncated.
    Result<platform::File> input = platform::File::Open(inPath, platform::File::Access::kRead);
    if (!input) {
        dialogs.Message(input.error().message);
        return;
    }
    Result<platform::OutputFile> output =
        platform::OutputFile::Open(outPath, platform::OutputFile::Mode::kTruncate);
    if (!output) {
        dialogs.Message(output.error().message);
        return;
    }
    const size_t bytes = size == 2 ? 2 : 4;
    // A start of 0 or less becomes 1, since WriteLines subtracts 1 to get an offset that must not
    // be negative.
    if (Result<void> written =
            WriteLines(*input, *output, bytes, columns, std::max<int64_t>(start, 1));
        !written) {
        const Error& error = written.error();
        dialogs.Message("Error " + std::to_string(error.code) + ": " + error.message);
    }
    dialogs.Message("File " + outPath + " was created.");
}

std::optional<int16_t> ReadDumpSize(std::string_view answer) {
    return ReadNonZero(answer);
}

std::optional<int16_t> ReadDumpColumns(std::string_view answer) {
    const std::optional<int16_t> value = ReadNonZero(answer);
    // ReadNonZero lets negative numbers through. For a size they simply mean 4 bytes, but a column
    // count must be positive.
    if (!value || *value < 1)
        return std::nullopt;
    return value;
}

bool AskAndDumpIntegers(core::Dialogs& dialogs, const std::string& inPath,
                        const std::string& outPath) {
    const std::optional<int16_t> size = ReadDumpSize(dialogs.Input(kSizePrompt, {}, "4"));
    if (!size)
        return false;
    const std::optional<int16_t> columns = ReadDumpColumns(dialogs.Input(kColumnsPrompt, {}, "1"));
    if (!columns)
        return false;
    DumpIntegers(dialogs, *size, *columns, inPath, outPath, 1);
    // True says that both answers were accepted; the outcome of the dump itself reaches the user
    // only through dialogs.
    return true;
}

}  // namespace zentrask::dumps
