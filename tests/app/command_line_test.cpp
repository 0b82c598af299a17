// The desktop program's command line: which words are options and which are the argument.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zentrask::app {
namespace {

// The pointers in argv refer to the strings in words, so words must be complete before the loop
// starts. Both are gone when this returns, so the result must not refer to them.
CommandLine Read(std::vector<std::string> words) {
    // Index 0 holds the program's name, as in main, so the words of a case start at index 1.
    words.insert(words.begin(), "zentrask");
    std::vector<const char*> argv;
    for (const std::string& word : words) {
        argv.push_back(word.c_str());
    }
    return ReadCommandLine(static_cast<int>(argv.size()), argv.data());
}

// An option counts only as the first word. Otherwise the words are joined with one space into the
// argument, after one leading "--" is dropped: "--", "--", "x" gives "-- x". "./--help" is not an
// exact match and so stays a file name.
TEST(CommandLineTest, OnlyAnExactFirstWordIsAnOption) {
    struct Case {
        const char* name;
        std::vector<std::string> words;
        StartRequest request;
        std::string argument;
    };
    const Case cases[] = {
        {"no argument", {}, StartRequest::kOpen, ""},
        {"long help", {"--help"}, StartRequest::kHelp, ""},
        {"short help", {"-h"}, StartRequest::kHelp, ""},
        {"version", {"--version"}, StartRequest::kVersion, ""},
        {"help before other words", {"--help", "notes.txt"}, StartRequest::kHelp, ""},
        {"a file named --help", {"./--help"}, StartRequest::kOpen, "./--help"},
        {"after the end of options", {"--", "--help"}, StartRequest::kOpen, "--help"},
        {"a later --help is a word", {"notes", "--help"}, StartRequest::kOpen, "notes --help"},
        {"a dash word that is no option", {"-x.txt"}, StartRequest::kOpen, "-x.txt"},
        {"words taken whole", {"my", "notes.txt"}, StartRequest::kOpen, "my notes.txt"},
        {"quotes kept", {"\"a b\""}, StartRequest::kOpen, "\"a b\""},
        {"only the first -- is dropped", {"--", "--", "x"}, StartRequest::kOpen, "-- x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh parse for each case, so that no case can depend on the one before it.
        const CommandLine line = Read(c.words);
        EXPECT_EQ(line.request, c.request);
        EXPECT_EQ(line.argument, c.argument);
    }
}

}  // namespace
}  // namespace zentrask::app
