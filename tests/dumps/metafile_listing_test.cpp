// Tests of the Windows Metafile record listing.
#include "dumps/metafile_listing.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "core/byte_notation.h"

namespace zentrask::dumps {
namespace {

// Builds metafile records byte by byte and compares the whole text of the listing, line breaks
// included. Word and Record put the input together from Bytes, while Codes renders the expected
// bytes through core::BytesToDisplay, so these tests are about where rows begin, which names and
// parameters they show and what position they print. The start argument is the position of the
// first byte passed in, and rows print it in hex.
std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (int v : values)
        bytes += static_cast<char>(v);
    return bytes;
}

// The record bytes as the listing shows them: every byte as an angle code.
std::string Codes(const std::string& bytes) {
    return core::BytesToDisplay(bytes, kMetafileRowBytes, false);
}

// A 16-bit little-endian word.
std::string Word(int value) {
    // The masks give negative values in two's complement: -10 becomes F6 FF.
    return Bytes({value & 0xFF, (value >> 8) & 0xFF});
}

// The size counts 16-bit words, including the three taken by the size and function fields, and
// must stay below 256 as only its low byte is written. It is not checked against the parameters,
// so a test can claim more than it supplies.
std::string Record(int words, int function, std::string parameters) {
    return Bytes({words, 0, 0, 0}) + Word(function) + parameters;
}

TEST(ListMetafileRecords, ListsTheRecordsOfASmallMetafile) {
    const std::string moveTo = Record(5, 0x0214, Word(10) + Word(20));
    const std::string lineTo = Record(5, 0x0213, Word(-10) + Word(32));
    const std::string unknown = Record(4, 0x0999, Word(1));
    const std::string end = Record(3, 0x0000, "");
    const std::string records = moveTo + lineTo + unknown + end;
    // The records take 10 + 10 + 8 + 6 = 34 bytes, which with the 18 of the header makes 52 bytes
    // or 26 words.
    const int words = static_cast<int>(18 + records.size()) / 2;
    const std::string header = Word(1) + Word(9) + Word(0x0300) + Word(words) + Word(0) + Word(0) +
                               Word(5) + Word(0) + Word(0);
    ASSERT_EQ(header.size(), 18u);
    // The records begin at offset 18, hence the start of 19 (hex 13) when they are listed alone;
    // the next ones follow at 1D, 27 and 2F.
    const std::string metafile = header + records;

    // From the file's start, the header's size field (26 words, three zero bytes after it)
    // reads as a record that runs to the end of the page.
    EXPECT_EQ(ListMetafileRecords(metafile, 1, false),
              "000001 = 26 : " + Codes(metafile.substr(6)) + "\r\n");

    // From the first record on, each record is a row of its own.
    EXPECT_EQ(ListMetafileRecords(records, 19, false),
              "000013 = 05 MOVETO    000010    000020    : " + Codes(moveTo) + "\r\n" +
                  "00001D = 05 LINETO    -000010    000032    : " + Codes(lineTo) + "\r\n" +
                  "000027 = 04 : " + Codes(unknown) + "\r\n" + "00002F = 03 : " + Codes(end) +
                  "\r\n");
}

struct RowCase {
    std::string_view name;
    std::string bytes;
    int64_t start;
    bool showPrintable;
    std::string expected;
};

TEST(ListMetafileRecords, Rows) {
    // With no zero bytes there is no record to find, so the text is cut into rows of 100 bytes and
    // the second starts at 101, hex 65.
    const std::string letters(150, 'A');
    // Claims 10 words and has all 20 bytes, but behind 90 letters only its first 10 fit in the
    // 100-byte row. Both parameters are among them; the ten B bytes go to the next row.
    const std::string cut = Record(10, 0x0213, Word(1) + Word(2)) + std::string(10, 'B');
    // A record is recognised by a size byte of at least 3 followed by three zero bytes. Bytes
    // skipped before it are not shown, and the row prints the position where its scan began: from
    // FFFFFF, two skipped bytes and a 6-byte record put the next row at 1000007. Parameters are
    // read even past the record's end, and missing bytes count as 0x20, so an absent word shows as
    // 0x2020 = 8224.
    const RowCase cases[] = {
        {"lineto at 0x100", Bytes({5, 0, 0, 0, 0x13, 2, 0x0A, 0, 0x14, 0}), 0x100, false,
         "000100 = 05 LINETO    000010    000020    : <05> <00> <00> <00> <13> <02> <0A> <00> "
         "<14> <00> \r\n"},
        {"function number matched on its low 12 bits", Record(3, 0x1214, Word(7)), 1, false,
         "000001 = 03 MOVETO    000007    008224    : <03> <00> <00> <00> <14> <12> \r\n"
         "000007: <07> <00> \r\n"},
        {"no zero run: 100-byte rows, a full one followed by an empty line", letters, 1, true,
         "000001: " + core::BytesToDisplay(letters.substr(0, 100), 100, true) + "\r\n" +
             "000065: " + core::BytesToDisplay(letters.substr(100), 100, true) + "\r\n"},
        {"record cut at the row's end, its rest scanned as the next row",
         std::string(90, 'A') + cut, 1, false,
         "000001 = 10 LINETO    000001    000002    : " + Codes(cut.substr(0, 10)) + "\r\n" +
             "000065: " + Codes(cut.substr(10)) + "\r\n"},
        {"bytes missing at the row's end count as 0x20",
         std::string(94, 'A') + Record(5, 0x0213, ""), 1, false,
         "000001 = 05 LINETO    008224    008224    : <05> <00> <00> <00> <13> <02> \r\n"},
        {"function word beyond the row", std::string(96, 'A') + Bytes({5, 0, 0, 0}), 1, false,
         "000001 = 05 : <05> <00> <00> <00> \r\n"},
        {"size of 256 words not recognised, the next run is",
         Bytes({0, 1, 0, 0, 0x13, 2, 1, 0, 2, 0}) + Record(3, 0, ""), 1, false,
         "000001 = 03 : <03> <00> <00> <00> <00> <00> \r\n"},
        {"size below 3 is no record", Bytes({2, 0, 0, 0, 0x41}), 1, true,
         "000001: <02> <00> <00> <00>   A  \r\n"},
        {"zero run at the row's first byte is no record", Bytes({0, 0, 0, 5}), 1, false,
         "000001: <00> <00> <00> <05> \r\n"},
        {"skipped bytes before a record advance the position", "xy" + Record(3, 0x0102, Word(0)),
         0x0FFFFFF, false,
         "FFFFFF = 03 SETBKMODE : " + Codes(Record(3, 0x0102, "")) + "\r\n" +
             "1000007: <00> <00> \r\n"},
        {"empty page", "", 1, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ListMetafileRecords(c.bytes, c.start, c.showPrintable), c.expected);
    }
}

TEST(HexOffsetColumn, AtLeastSixDigits) {
    EXPECT_EQ(HexOffsetColumn(1000), "0003E8");
    // Six digits are a minimum: seven are printed in full, and the next value needs more than 32
    // bits.
    EXPECT_EQ(HexOffsetColumn(16777217), "1000001");
    EXPECT_EQ(HexOffsetColumn(0x100000064), "100000064");
}

}  // namespace
}  // namespace zentrask::dumps
