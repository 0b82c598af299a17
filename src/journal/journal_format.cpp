// Writing and reading the lines of a journal.
#include "journal/journal_format.h"

#include <charconv>
#include <optional>

#include "core/byte_notation.h"

namespace zentrask::journal {
namespace {

// Turns the rewrites of a replace run into single-line text records and reads them back. Writing
// builds each line from fields in a fixed order, with paths escaped and bytes as hexadecimal, so
// that spaces, colons and line feeds can serve as separators. Reading splits a journal at line
// feeds, a record at spaces and a range at colons, then checks each value before the rewrite is
// handed on. The helpers come in pairs that must stay each other's inverse, and the field order is
// held both in the formatter and in the parser's key table. Reading reports failure through empty
// optionals or an Error with a message.
constexpr char kDigits[] = "0123456789abcdef";

std::string Hex(std::string_view bytes) {
    std::string hex;
    hex.reserve(bytes.size() * 2);
    // The byte must be unsigned: a negative char shifted right would index before the start of the
    // digits. 0x5A gives index 5 and index 10, so "5a".
    for (unsigned char byte : bytes) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0x0F];
    }
    return hex;
}

// Inverse of Hex. An odd number of digits or a character that is no hexadecimal digit gives
// nullopt, while empty text gives an empty string, which is a valid result and not a failure.
std::optional<std::string> FromHex(std::string_view hex) {
    if (hex.size() % 2 != 0)
        return std::nullopt;
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int high = core::HexDigitValue(hex[i]);
        const int low = core::HexDigitValue(hex[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes += static_cast<char>(high * 16 + low);
    }
    return bytes;
}

// The path readable as it is, but for the bytes that would end the field or the line.
std::string EscapePath(std::string_view path) {
    std::string escaped;
    for (unsigned char byte : path) {
        // "%" is escaped too, or a path that really holds "%20" would come back with a space. "a
        // b%" becomes "a%20b%25". Bytes from 0x80 on are escaped as well, so the line stays plain
        // ASCII whatever the encoding of the path.
        if (byte <= 0x20 || byte >= 0x7F || byte == '%') {
            escaped += '%';
            escaped += kDigits[byte >> 4];
            escaped += kDigits[byte & 0x0F];
        } else {
            escaped += static_cast<char>(byte);
        }
    }
    return escaped;
}

std::optional<std::string> UnescapePath(std::string_view text) {
    std::string path;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            path += text[i];
            continue;
        }
        // Both digits must lie inside the text: "%20" at the very end passes (0 + 2 < 3), "%2" is
        // refused.
        if (i + 2 >= text.size())
            return std::nullopt;
        auto byte = FromHex(text.substr(i + 1, 2));
        if (!byte || byte->size() != 1)
            return std::nullopt;
        path += *byte;
        // Skips the two digits; the loop's own step then passes the "%".
        i += 2;
    }
    return path;
}

// Reads the whole text as one decimal number. Empty text, a leading space or "+", trailing
// characters and a value too large for Number all give nullopt, as does a minus sign when Number
// is unsigned.
template <typename Number>
std::optional<Number> ParseNumber(std::string_view text) {
    Number value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::string Identity(const core::FileStamp& stamp) {
    return std::to_string(stamp.device) + ":" + std::to_string(stamp.inode);
}

// Fills in only the device and inode of the stamp, the two values that Identity writes; its other
// members, if read, tell nothing about the file.
std::optional<core::FileStamp> ParseIdentity(std::string_view text) {
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    auto device = ParseNumber<uint64_t>(text.substr(0, colon));
    auto inode = ParseNumber<uint64_t>(text.substr(colon + 1));
    if (!device || !inode)
        return std::nullopt;
    core::FileStamp stamp;
    stamp.device = *device;
    stamp.inode = *inode;
    return stamp;
}

std::optional<platform::Sha256Digest> ParseDigest(std::string_view hex) {
    auto bytes = FromHex(hex);
    platform::Sha256Digest digest{};
    // The length check comes before the copy, which indexes bytes by the digest's size.
    if (!bytes || bytes->size() != digest.size())
        return std::nullopt;
    for (size_t i = 0; i < digest.size(); ++i)
        digest[i] = static_cast<uint8_t>((*bytes)[i]);
    return digest;
}

// Keeps empty parts, so the result has one part more than there are separators: "a::b" gives
// three, and empty text gives one empty part. The parts are views into text and must not outlive
// it.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t from = 0;
    for (;;) {
        const size_t at = text.find(separator, from);
        parts.push_back(text.substr(from, at == std::string_view::npos ? text.npos : at - from));
        if (at == std::string_view::npos)
            return parts;
        from = at + 1;
    }
}

// at=OLD:NEW:NEWHEX[:OLDHEX], positions 1-based.
std::optional<engine::ReplacedRange> ParseRange(std::string_view text, const std::string& find) {
    const std::vector<std::string_view> parts = Split(text, ':');
    if (parts.size() != 3 && parts.size() != 4)
        return std::nullopt;
    auto oldPosition = ParseNumber<int64_t>(parts[0]);
    auto newPosition = ParseNumber<int64_t>(parts[1]);
    auto newBytes = FromHex(parts[2]);
    // With three parts the hit's own bytes equal the find bytes; a fourth part replaces them, and
    // if it cannot be read the range is refused rather than falling back to find.
    std::optional<std::string> oldBytes = find;
    if (parts.size() == 4)
        oldBytes = FromHex(parts[3]);
    if (!oldPosition || !newPosition || *oldPosition < 1 || *newPosition < 1 || !newBytes ||
        !oldBytes)
        return std::nullopt;
    // The text counts positions from 1, the ranges hold offsets from 0, hence the check for at
    // least 1 above.
    return engine::ReplacedRange{*oldPosition - 1, *newPosition - 1, std::move(*oldBytes),
                                 std::move(*newBytes)};
}

// The ranges must follow each other without overlap and lie inside both versions, each moving
// the new positions on by what it changes in length.
bool RangesFit(const engine::Rewrite& rewrite) {
    int64_t oldEnd = 0;
    int64_t shift = 0;
    for (const engine::ReplacedRange& range : rewrite.ranges) {
        // Adjacent ranges are allowed. If 4 bytes at offset 4 became 6, oldEnd is 8 and shift is
        // 2, so a next range at old offset 8 must have new offset 10.
        if (range.oldOffset < oldEnd || range.newOffset != range.oldOffset + shift)
            return false;
        oldEnd = range.oldOffset + static_cast<int64_t>(range.oldBytes.size());
        shift += static_cast<int64_t>(range.newBytes.size()) -
                 static_cast<int64_t>(range.oldBytes.size());
    }
    // The shift left after the last range must account for the whole difference in length: 12 old
    // bytes with a total shift of 2 require a new length of 14. Without ranges the two lengths
    // must be equal.
    return oldEnd <= rewrite.oldLength && rewrite.newLength == rewrite.oldLength + shift;
}

// Reads one line without its line feed. The fixed fields must all be there in the order of kKeys,
// followed by any number of at= fields; a doubled or trailing space makes an empty field and so an
// error.
Result<engine::Rewrite> ParseRecord(std::string_view line) {
    const std::vector<std::string_view> fields = Split(line, ' ');
    if (fields.empty() || fields[0] != "rewrite")
        return Error{0, "not a record"};
    engine::Rewrite rewrite;
    // The order here must match FormatRecord, and the indexes into values below depend on it.
    constexpr std::string_view kKeys[] = {
        "path=",       "old-file=",   "new-file=",   "old-length=",
        "new-length=", "old-sha256=", "new-sha256=", "find="};
    constexpr size_t kFixed = std::size(kKeys);
    if (fields.size() < 1 + kFixed)
        return Error{0, "a field is missing"};
    std::string_view values[kFixed];
    for (size_t i = 0; i < kFixed; ++i) {
        // The message names the key without its "=", as in "expected path".
        if (!fields[1 + i].starts_with(kKeys[i]))
            return Error{0, "expected " + std::string(kKeys[i].substr(0, kKeys[i].size() - 1))};
        values[i] = fields[1 + i].substr(kKeys[i].size());
    }
    auto path = UnescapePath(values[0]);
    auto oldFile = ParseIdentity(values[1]);
    auto newFile = ParseIdentity(values[2]);
    auto oldLength = ParseNumber<int64_t>(values[3]);
    auto newLength = ParseNumber<int64_t>(values[4]);
    auto oldDigest = ParseDigest(values[5]);
    auto newDigest = ParseDigest(values[6]);
    auto find = FromHex(values[7]);
    if (!path || path->empty() || !oldFile || !newFile || !oldLength || !newLength ||
        *oldLength < 0 || *newLength < 0 || !oldDigest || !newDigest || !find)
        return Error{0, "a field cannot be read"};
    rewrite.path = std::move(*path);
    rewrite.oldFile = *oldFile;
    rewrite.newFile = *newFile;
    rewrite.oldLength = *oldLength;
    rewrite.newLength = *newLength;
    rewrite.oldDigest = *oldDigest;
    rewrite.newDigest = *newDigest;
    // Must be set before the ranges are read, since ParseRange takes it for hits that carry no
    // bytes of their own.
    rewrite.find = std::move(*find);
    for (size_t i = 1 + kFixed; i < fields.size(); ++i) {
        if (!fields[i].starts_with("at="))
            return Error{0, "expected at="};
        auto range = ParseRange(fields[i].substr(3), rewrite.find);
        if (!range)
            return Error{0, "a replaced range cannot be read"};
        rewrite.ranges.push_back(std::move(*range));
    }
    if (!RangesFit(rewrite))
        return Error{0, "the replaced ranges do not fit the lengths"};
    return rewrite;
}

}  // namespace

// The file is named by the path argument; rewrite.path is not looked at. Ranges are written in the
// order they are held, which must be rising for ParseJournal to accept the line.
std::string FormatRecord(const engine::Rewrite& rewrite, std::string_view path) {
    std::string line = "rewrite path=" + EscapePath(path);
    line += " old-file=" + Identity(rewrite.oldFile);
    line += " new-file=" + Identity(rewrite.newFile);
    line += " old-length=" + std::to_string(rewrite.oldLength);
    line += " new-length=" + std::to_string(rewrite.newLength);
    line += " old-sha256=" + platform::DigestToHex(rewrite.oldDigest);
    line += " new-sha256=" + platform::DigestToHex(rewrite.newDigest);
    line += " find=" + Hex(rewrite.find);
    for (const engine::ReplacedRange& range : rewrite.ranges) {
        line += " at=" + std::to_string(range.oldOffset + 1) + ":" +
                std::to_string(range.newOffset + 1) + ":" + Hex(range.newBytes);
        // The old bytes are left out only when identical to the find bytes, so a hit that differs
        // just in case still keeps its own spelling for the undo.
        if (range.oldBytes != rewrite.find)
            line += ":" + Hex(range.oldBytes);
    }
    line += '\n';
    return line;
}

std::string FormatNote(std::string_view text) {
    std::string line = "# ";
    // A line break kept here would end the note, and the text after it would be read as a header
    // or a record. CR and LF are replaced one by one, so a pair becomes two spaces.
    for (char c : text)
        line += c == '\n' || c == '\r' ? ' ' : c;
    line += '\n';
    return line;
}

// One unreadable record fails the whole journal, and the records before it are not returned.
Result<std::vector<engine::Rewrite>> ParseJournal(std::string_view text) {
    std::vector<engine::Rewrite> records;
    bool headerSeen = false;
    size_t number = 0;
    size_t from = 0;
    while (from < text.size()) {
        // A header that lacks its line feed is passed over too, so such a text ends in the error
        // after the loop, as empty text does.
        const size_t end = text.find('\n', from);
        if (end == std::string_view::npos)
            break;
        const std::string_view line = text.substr(from, end - from);
        from = end + 1;
        ++number;
        // Notes and empty lines are allowed even before the header, and they count in the line
        // numbers of messages.
        if (line.empty() || line.front() == '#')
            continue;
        // The comparison is exact, so a header ending in CR is refused. Once it has been seen, a
        // second header line is taken for a record and fails.
        if (!headerSeen) {
            if (line != kJournalHeader)
                return Error{0, "line " + std::to_string(number) + ": not a journal of zentrask"};
            headerSeen = true;
            continue;
        }
        auto record = ParseRecord(line);
        if (!record)
            return Error{0, "line " + std::to_string(number) + ": " + record.error().message};
        records.push_back(std::move(record.value()));
    }
    if (!headerSeen)
        return Error{0, "not a journal of zentrask"};
    return records;
}

}  // namespace zentrask::journal
