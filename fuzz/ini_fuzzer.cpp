// Fuzzes the INI reader and writer on any file: reading never fails or overruns its buffer, and
// storing a key either is refused or gives back exactly that value, without planting another key
// or section: the keys of every other section stay as they were.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/text_helpers.h"
#include "fuzz_check.h"
#include "platform/ini_profile.h"

namespace {

using zentrask::fuzz::Check;
using zentrask::platform::ReadProfileString;

// In a folder of its own, made fresh (mode 0700), so that nobody else can put a link where the
// file is written; both are removed when the run ends.
class ScratchFolder {
  public:
    ScratchFolder() {
        const char* base = std::getenv("TMPDIR");
        m_folder = std::string(base && *base ? base : "/tmp") + "/zentrask-ini-fuzz-XXXXXX";
        Check(::mkdtemp(m_folder.data()) != nullptr, "a scratch folder can be made");
        m_file = m_folder + "/scratch.ini";
    }
    ~ScratchFolder() {
        std::remove(m_file.c_str());
        std::remove(m_folder.c_str());
    }
    const std::string& file() const { return m_file; }

  private:
    std::string m_folder;
    std::string m_file;
};

const std::string& ScratchFile() {
    static const ScratchFolder scratch;
    return scratch.file();
}

void WriteScratch(const std::string& bytes) {
    std::ofstream out(ScratchFile(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Keys(std::string_view section) {
    return ReadProfileString(section, std::nullopt, "", 1 << 20, ScratchFile());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zentrask::fuzz::InputReader reader(data, size);
    const size_t bufferSize = reader.Byte() % 40;
    const std::string section = reader.Text(12);
    const std::string key = reader.Text(12);
    const std::string value = reader.Text(24);
    // Two sections the write must leave alone, around whatever the fuzzer put in the file.
    const std::string content =
        "[Before]\r\nkept=1\r\n" + reader.Rest() + "\r\n[After]\r\nkept=2\r\n";
    WriteScratch(content);

    const std::string read = ReadProfileString(section, key, "default", bufferSize, ScratchFile());
    Check(bufferSize == 0 ? read.empty() : read.size() < bufferSize, "a value fits its buffer");
    const std::string list =
        ReadProfileString(section, std::nullopt, "", bufferSize, ScratchFile());
    Check(list.size() + 1 <= std::max<size_t>(bufferSize, 1), "a key list fits its buffer");

    // Section names are matched trimmed of blanks (spaces and tabs) and without regard to case.
    std::string named = section;
    named.erase(0, std::min(named.size(), named.find_first_not_of(" \t")));
    named.erase(named.find_last_not_of(" \t") + 1);
    named = zentrask::core::LowerCaseAscii(named);
    const bool aside = named == "before" || named == "after";
    const std::string before = Keys("Before");
    const std::string after = Keys("After");
    if (!zentrask::platform::WriteProfileString(section, key, value, ScratchFile()).ok())
        return 0;
    std::string expected(value);
    // Blanks around a value and one pair of enclosing quotes are not part of it when read.
    while (!expected.empty() && (expected.front() == ' ' || expected.front() == '\t'))
        expected.erase(0, 1);
    while (!expected.empty() && (expected.back() == ' ' || expected.back() == '\t'))
        expected.pop_back();
    if (expected.size() >= 2 && expected.front() == '"' && expected.back() == '"')
        expected = expected.substr(1, expected.size() - 2);
    Check(ReadProfileString(section, key, "\x01missing", 1 << 20, ScratchFile()) == expected,
          "a stored value reads back");
    if (!aside) {
        Check(Keys("Before") == before, "a write leaves the keys of the section before alone");
        Check(Keys("After") == after, "a write leaves the keys of the section after alone");
    }
    std::remove(ScratchFile().c_str());
    return 0;
}
