// The substring search against a plain reference, on data chosen to drive each of its paths:
// the one-byte search, the two-byte filter, the two-way search that takes over when the
// filter passes too often, and the count that compares every byte where hits are dense.
#include "engine/byte_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace zentrask::engine {
namespace {

unsigned char Upper(unsigned char c) {
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c;
}

// Every start of find in text, overlapping ones included; text's a-z compared as A-Z unless
// matchCase (find is upper case then).
std::vector<size_t> ReferenceStarts(const std::string& text, const std::string& find,
                                    bool matchCase) {
    std::vector<size_t> starts;
    for (size_t i = 0; i + find.size() <= text.size(); ++i) {
        bool equal = true;
        for (size_t k = 0; k < find.size() && equal; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            equal = (matchCase ? c : Upper(c)) == static_cast<unsigned char>(find[k]);
        }
        if (equal)
            starts.push_back(i);
    }
    return starts;
}

// The starts found one Find at a time; the whole-range forms (AppendStarts, CountOverlapping)
// must agree with them, else the test fails here.
std::vector<size_t> NeedleStarts(const std::string& text, const std::string& find, bool matchCase,
                                 const std::string& masks = {}) {
    const Needle needle(find, matchCase, masks);
    std::vector<size_t> starts;
    const char* end = text.data() + text.size();
    for (const char* p = text.data(); (p = needle.Find(p, end)) != nullptr; ++p)
        starts.push_back(static_cast<size_t>(p - text.data()));
    // Offset by a base, as a reader of a piece of a file passes its position.
    constexpr int64_t kBase = 1000;
    std::vector<int64_t> appended;
    needle.AppendStarts(text.data(), end, kBase, appended);
    std::vector<size_t> fromAppended;
    for (const int64_t start : appended)
        fromAppended.push_back(static_cast<size_t>(start - kBase));
    EXPECT_EQ(fromAppended, starts) << "AppendStarts";
    EXPECT_EQ(needle.CountOverlapping(text.data(), end), starts.size()) << "CountOverlapping";
    return starts;
}

std::string RandomBytes(std::mt19937& random, size_t length, std::string_view alphabet) {
    std::string bytes(length, '\0');
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    for (auto& c : bytes)
        c = alphabet[pick(random)];
    return bytes;
}

std::string UpperCased(std::string s) {
    for (auto& c : s)
        c = static_cast<char>(Upper(static_cast<unsigned char>(c)));
    return s;
}

TEST(NeedleTest, FindsWhatThePlainSearchFinds) {
    struct Case {
        std::string_view name;
        std::string_view alphabet;
        size_t textLength;
        size_t findLength;
        size_t period = 0;  // when set: the text repeats a unit this long, with a few changes
    };
    // Small alphabets make the filter pass at nearly every position, so the two-way search
    // takes over; long texts of a wide alphabet stay in the filter.
    const Case cases[] = {
        {"two letters, short find", "ab", 20000, 5},
        {"two letters, long find", "ab", 60000, 40},
        {"zero bytes and one other", std::string_view("\0\0\0\0\0\0\0\1", 8), 60000, 70},
        {"letters of both cases", "aAbBcC", 30000, 7},
        {"wide alphabet", "abcdefghijklmnopqrstuvwxyzABCDEFGHIJ0123456789 \n", 200000, 3},
        {"every byte value", "", 100000, 2},
        {"two bytes among few, dense hits", "aAbB\r\n", 30000, 2},
        {"one byte among few", "aAbB", 5000, 1},
        {"a repeated unit, periodic finds", "ab", 50000, 30, 3},
        {"a repeated longer unit", "abc", 50000, 64, 7},
    };
    std::mt19937 random(20261218);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string alphabet(c.alphabet);
        if (alphabet.empty()) {
            for (int b = 0; b < 256; ++b)
                alphabet.push_back(static_cast<char>(b));
        }
        for (int round = 0; round < 20; ++round) {
            std::string text = RandomBytes(random, c.textLength, alphabet);
            if (c.period != 0) {
                const std::string unit = RandomBytes(random, c.period, alphabet);
                for (size_t i = 0; i < text.size(); ++i) {
                    if (random() % 16 != 0)
                        text[i] = unit[i % c.period];
                }
            }
            // Mostly a piece of the text itself, so there are hits to find.
            std::string find = RandomBytes(random, c.findLength, alphabet);
            if (round % 4 != 3) {
                std::uniform_int_distribution<size_t> at(0, text.size() - c.findLength);
                find = text.substr(at(random), c.findLength);
            }
            for (const bool matchCase : {true, false}) {
                const std::string wanted = matchCase ? find : UpperCased(find);
                ASSERT_EQ(NeedleStarts(text, wanted, matchCase),
                          ReferenceStarts(text, wanted, matchCase))
                    << "round " << round << " matchCase " << matchCase;
            }
        }
    }
}

TEST(NeedleTest, LongRunsFindTheOneMatchAtTheEdges) {
    // A run of zero bytes and one FF: the find text ends with the FF, near every edge of the
    // search range and of the filter's 32-byte steps.
    for (const size_t runLength : {64u, 1000u}) {
        const std::string find = std::string(runLength, '\0') + '\xFF';
        for (const size_t textLength : {runLength + 1, runLength + 31, size_t{4096} + 7}) {
            for (size_t ffAt = runLength; ffAt < textLength; ffAt += 97) {
                std::string text(textLength, '\0');
                text[ffAt] = '\xFF';
                SCOPED_TRACE(testing::Message() << runLength << " " << textLength << " " << ffAt);
                EXPECT_EQ(NeedleStarts(text, find, true), ReferenceStarts(text, find, true));
            }
        }
    }
}

TEST(NeedleTest, FindStaysWithinItsRange) {
    // Bytes just past the end must not count, even when they would complete a match.
    const std::string text = "xxxxABCDEFGH";
    const Needle needle("ABCDEFGH", true);
    const char* begin = text.data();
    EXPECT_EQ(needle.Find(begin, begin + text.size() - 1), nullptr);
    EXPECT_EQ(needle.Find(begin, begin + text.size()), begin + 4);
    EXPECT_EQ(needle.Find(begin + 5, begin + text.size()), nullptr);
}

// The starts under masks: a wildcard byte b matches when (b & mask) == find's byte, unfolded.
std::vector<size_t> MaskedReferenceStarts(const std::string& text, const std::string& find,
                                          const std::string& masks, bool matchCase) {
    std::vector<size_t> starts;
    for (size_t i = 0; i + find.size() <= text.size(); ++i) {
        bool equal = true;
        for (size_t k = 0; k < find.size() && equal; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            const auto mask = static_cast<unsigned char>(masks[k]);
            equal = mask != 0xFF
                        ? (c & mask) == static_cast<unsigned char>(find[k])
                        : (matchCase ? c : Upper(c)) == static_cast<unsigned char>(find[k]);
        }
        if (equal)
            starts.push_back(i);
    }
    return starts;
}

TEST(NeedleTest, WildcardBytesMatchUnderTheirMasks) {
    std::mt19937 random(7);
    const std::string_view alphabets[] = {"ab", "aAbB01\x7f", "etaoinshrdluETAOIN \n"};
    const unsigned char maskKinds[] = {0x00, 0xF0, 0x0F};
    for (const auto alphabet : alphabets) {
        for (int round = 0; round < 40; ++round) {
            const std::string text = RandomBytes(random, 20000, alphabet);
            const size_t length = 1 + random() % 12;
            std::string find = text.substr(random() % (text.size() - length), length);
            std::string masks(length, '\xFF');
            // Some texts are wildcards only, so the search has no fixed byte to look for.
            const bool allWildcards = round % 10 == 0;
            for (size_t k = 0; k < length; ++k) {
                if (allWildcards || random() % 3 == 0) {
                    masks[k] = static_cast<char>(maskKinds[random() % 3]);
                    find[k] = static_cast<char>(find[k] & masks[k]);
                }
            }
            for (const bool matchCase : {true, false}) {
                std::string wanted = find;
                for (size_t k = 0; k < length; ++k) {
                    if (static_cast<unsigned char>(masks[k]) == 0xFF && !matchCase)
                        wanted[k] = static_cast<char>(Upper(static_cast<unsigned char>(wanted[k])));
                }
                SCOPED_TRACE(::testing::Message()
                             << "round " << round << " matchCase " << matchCase);
                ASSERT_EQ(NeedleStarts(text, wanted, matchCase, masks),
                          MaskedReferenceStarts(text, wanted, masks, matchCase));
            }
        }
    }
}

TEST(NeedleTest, CountsWhereHitsAreDenseAsWhereTheyAreSparse) {
    // Stretches of hits a few bytes apart (overlapping ones among them) between stretches of
    // none, near-hits that pass the probes and fail later bytes, texts of every length up to
    // past the longest counted byte by byte, and ranges whose ends fall inside a group of 64.
    std::mt19937 random(20270103);
    const std::string_view wide = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJ0123456789 \n";
    for (size_t length = 1; length <= 34; ++length) {
        for (int round = 0; round < 6; ++round) {
            const std::string_view alphabet = round % 3 == 2 ? std::string_view("ab") : wide;
            std::string find = RandomBytes(random, length, alphabet);
            std::string masks;
            if (round % 2 == 1) {
                masks.assign(length, '\xFF');
                for (size_t k = 0; k < length; ++k) {
                    if (random() % 4 == 0) {
                        masks[k] = static_cast<char>(random() % 2 == 0 ? 0xF0 : 0x00);
                        find[k] = static_cast<char>(find[k] & masks[k]);
                    }
                }
            }
            std::string text;
            for (int stretch = 0; stretch < 6; ++stretch) {
                if (stretch % 2 == 0) {
                    text += RandomBytes(random, 3000 + random() % 200, alphabet);
                    continue;
                }
                const size_t until = text.size() + 5000;
                while (text.size() < until) {
                    std::string copy = text.size() % 3 == 0 ? UpperCased(find) : find;
                    // A near-hit: a byte other than the first changed.
                    if (length > 1 && random() % 4 == 0)
                        copy[1 + random() % (length - 1)] ^= 1;
                    // Gaps of none to a few bytes, or a step back for an overlap.
                    const size_t gap = random() % 5;
                    if (gap == 4 && text.size() > length / 2)
                        text.resize(text.size() - length / 2);
                    else
                        text += RandomBytes(random, gap, alphabet);
                    text += copy;
                }
            }
            for (const bool matchCase : {true, false}) {
                std::string wanted = find;
                for (size_t k = 0; k < length && !matchCase; ++k) {
                    if (masks.empty() || static_cast<unsigned char>(masks[k]) == 0xFF)
                        wanted[k] = static_cast<char>(Upper(static_cast<unsigned char>(find[k])));
                }
                const std::vector<size_t> starts = MaskedReferenceStarts(
                    text, wanted, masks.empty() ? std::string(length, '\xFF') : masks, matchCase);
                const Needle needle(wanted, matchCase, masks);
                for (const size_t from : {size_t{0}, size_t{1}, size_t{63}}) {
                    for (const size_t cut : {size_t{0}, size_t{1}, length - 1, size_t{64 + 7}}) {
                        const size_t to = text.size() - cut;
                        const auto expected = std::count_if(
                            starts.begin(), starts.end(),
                            [&](size_t at) { return at >= from && at + length <= to; });
                        ASSERT_EQ(needle.CountOverlapping(text.data() + from, text.data() + to),
                                  static_cast<size_t>(expected))
                            << "length " << length << " round " << round << " matchCase "
                            << matchCase << " range " << from << ".." << to;
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace zentrask::engine
