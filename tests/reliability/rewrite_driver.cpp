// A small program that rewrites files the way a replace run does (read, write the new bytes
// through a FileReplacement in small pieces, check the length, commit), so that the fault tests
// can kill it, starve it of disk or take its permissions away at any moment.
//   rewrite_driver FIND REPLACE FILE...   (FIND and REPLACE in percent codes)
// Exit status: 0 some file rewritten, 1 nothing to rewrite, 2 an error (named on stderr).
#include <cstdio>
#include <string>

#include "core/byte_notation.h"
#include "platform/files.h"
#include "platform/work_folder.h"

namespace {

using zentrask::platform::FileReplacement;

int Fail(const std::string& path, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), message.c_str());
    return 2;
}

// 0 rewritten, 1 no hit, 2 error.
int Rewrite(const std::string& path, const std::string& find, const std::string& replacement) {
    auto file = zentrask::platform::File::Open(path, zentrask::platform::File::Access::kReadWrite);
    if (!file)
        return Fail(path, file.error().message);
    auto length = file->Length();
    if (!length)
        return Fail(path, length.error().message);
    auto bytes = file->ReadStringAt(0, static_cast<size_t>(*length));
    if (!bytes)
        return Fail(path, bytes.error().message);
    if (bytes->find(find) == std::string::npos)
        return 1;
    auto replacementFile = FileReplacement::Begin(path);
    if (!replacementFile && replacementFile.error().code == zentrask::platform::kNoRoomBeside) {
        auto work = zentrask::platform::PrepareWorkFolder();
        if (!work)
            return Fail(path, "work folder: " + work.error().message);
        replacementFile = FileReplacement::BeginInFolder(path, *work);
    }
    if (!replacementFile)
        return Fail(path, replacementFile.error().message);
    int64_t delta = 0;
    size_t from = 0;
    auto write = [&](std::string_view piece) {
        // Small pieces keep the writing going for long enough to be interrupted anywhere.
        for (size_t at = 0; at < piece.size(); at += 4096) {
            if (auto written = replacementFile->Write(piece.substr(at, 4096)); !written)
                return written;
        }
        return zentrask::Result<void>();
    };
    for (size_t p; (p = bytes->find(find, from)) != std::string::npos; from = p + find.size()) {
        if (auto written = write(std::string_view(*bytes).substr(from, p - from)); !written)
            return Fail(path, written.error().message);
        if (auto written = write(replacement); !written)
            return Fail(path, written.error().message);
        delta += static_cast<int64_t>(replacement.size()) - static_cast<int64_t>(find.size());
    }
    if (auto written = write(std::string_view(*bytes).substr(from)); !written)
        return Fail(path, written.error().message);
    // The length as it is now: a file cut short by another program meanwhile may have been
    // read with zeros where its cut-off bytes were.
    length = file->Length();
    if (!length)
        return Fail(path, length.error().message);
    if (replacementFile->Length() != *length + delta)
        return Fail(path, "Cannot replace! ERROR in file lengths");
    if (auto committed = replacementFile->Commit(); !committed)
        return Fail(path, committed.error().message);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: rewrite_driver FIND REPLACE FILE...\n");
        return 2;
    }
    const std::string find = zentrask::core::DecodePercentCodes(argv[1]);
    const std::string replacement = zentrask::core::DecodePercentCodes(argv[2]);
    bool rewritten = false;
    bool failed = false;
    for (int i = 3; i < argc; ++i) {
        const int result = Rewrite(argv[i], find, replacement);
        rewritten = rewritten || result == 0;
        failed = failed || result == 2;
    }
    return failed ? 2 : rewritten ? 0 : 1;
}
