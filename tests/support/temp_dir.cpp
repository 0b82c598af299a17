// A fresh folder for one test, removed with everything in it when the test ends.
#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace zentrask::testing {

// Gives a test a uniquely named folder, helpers that create files and folders below it, and a
// scope for the current directory. The writing helpers build their paths with Join and throw on
// failure, so a broken set-up stops the test. The destructors pass error codes instead, since an
// exception leaving a destructor would end the process.
TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    std::string templ = std::string(base && *base ? base : "/tmp") + "/zentrask-test-XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs a writable, null-terminated copy.
    std::vector<char> buffer(templ.begin(), templ.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    m_path = buffer.data();
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Tests take permissions away; give them back so that everything can be removed.
    for (auto it = std::filesystem::recursive_directory_iterator(
             m_path, std::filesystem::directory_options::skip_permission_denied, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        // Changing permissions follows symbolic links, which could alter a target outside this
        // folder.
        if (!it->is_symlink(ignored)) {
            // This comes before the increment, which opens the folder to descend into it; a folder
            // with mode 000 is readable by then.
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
        }
    }
    // The walk visits only what lies below m_path, so the folder itself is handled here.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(m_path, ignored);
}

std::string TempDir::Join(std::string_view relative) const {
    return m_path + "/" + std::string(relative);
}

std::string TempDir::WriteFile(std::string_view relative, std::string_view bytes) const {
    const std::string full = Join(relative);
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + full);
    return full;
}

std::string TempDir::MakeDir(std::string_view relative) const {
    const std::string full = Join(relative);
    std::filesystem::create_directories(full);
    return full;
}

std::string TempDir::WriteSparseFile(std::string_view relative, int64_t length,
                                     std::string_view tail) const {
    const auto size = static_cast<int64_t>(tail.size());
    // Otherwise the difference would be negative and the cast would turn it into a huge size.
    if (length < size)
        throw std::invalid_argument("the tail is longer than the file");
    const std::string full = WriteFile(relative, "");
    // For a length of 5000000000 and a 3-byte tail, the file grows to 4999999997 bytes and the
    // append brings it to the exact length. Opening without app would truncate the hole away.
    std::filesystem::resize_file(full, static_cast<std::uintmax_t>(length - size));
    std::ofstream out(full, std::ios::binary | std::ios::app);
    out.write(tail.data(), static_cast<std::streamsize>(size));
    if (!out)
        throw std::runtime_error("cannot write " + full);
    return full;
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // These iterators read the raw buffer, so whitespace is kept.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

CurrentDirectoryScope::CurrentDirectoryScope(const std::string& folder)
    : m_before(std::filesystem::current_path().string()) {
    // The earlier folder is already saved by now; if this throws, the process stays where it was.
    std::filesystem::current_path(folder);
}

CurrentDirectoryScope::~CurrentDirectoryScope() {
    std::error_code ignored;
    std::filesystem::current_path(m_before, ignored);
}

}  // namespace zentrask::testing
