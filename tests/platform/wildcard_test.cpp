// The file name patterns users type, matched as Windows users expect.
#include "platform/wildcard.h"

#include <gtest/gtest.h>

namespace zentrask::platform {
namespace {

// Runs pattern and name pairs through the matcher and compares the yes or no answer. A pattern
// must cover the whole name and letter case is ignored. "*.*" accepts even "README", which has no
// dot, yet "*." refuses "name". Brackets are plain characters, not a set.
TEST(MatchesWildcard, Table) {
    const struct {
        std::string_view pattern;
        std::string_view name;
        bool matches;
    } cases[] = {
        {"*.*", "notes.txt", true},
        {"*.*", "README", true},
        {"*.*", "a.b.c", true},
        {"*", "anything", true},
        {"*.txt", "Notes.TXT", true},
        {"*.TXT", "notes.txt", true},
        {"*.txt", "notes.txt.bak", false},
        {"*.txt", "txt", false},
        {"a*.bin", "abc.bin", true},
        {"a*.bin", "a.bin", true},
        {"a*.bin", "ba.bin", false},
        {"?.c", "x.c", true},
        {"?.c", "xy.c", false},
        {"?.c", ".c", false},
        {"*a*a*", "banana", true},
        {"*ab", "aab", true},
        {"*ab", "aaba", false},
        {"a**b", "ab", true},
        {"*.", "name", false},
        {"report.doc", "REPORT.DOC", true},
        {"[ab].txt", "a.txt", false},
        {"[ab].txt", "[AB].txt", true},
        {"", "", true},
        {"", "a", false},
        {"*", "", true},
        {"?", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " vs " + std::string(c.name));
        // With "*ab" and "aab" the star must take one "a": stopping at the first "a" meets another
        // "a" where "b" is due.
        EXPECT_EQ(MatchesWildcard(c.pattern, c.name), c.matches);
    }
}

}  // namespace
}  // namespace zentrask::platform
