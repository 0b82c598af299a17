// dump and wmf. The dump writes a file and tells its outcome in message boxes; here the boxes
// become lines on standard error, and standard output is fed through a private file, since
// reopening it by name would truncate a file that standard output appends to.
#include "cli/dump_commands.h"

#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "cli/exit_status.h"
#include "cli/output_channels.h"
#include "core/dialogs.h"
#include "dumps/integer_dump.h"
#include "dumps/metafile_listing.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/work_folder.h"

namespace zentrask::cli {
namespace {

// Takes the dump's messages instead of showing them: the last one of a dump that worked is
// "File ... was created."; any other message is a failure.
class MessageRecorder : public core::Dialogs {
  public:
    core::Answer Message(std::string_view text, core::Buttons, core::Icon,
                         std::string_view) override {
        m_messages.emplace_back(text);
        return core::Answer::kOk;
    }
    std::string Input(std::string_view, std::string_view, std::string_view) override { return {}; }
    std::string OpenFile(std::string_view, std::string_view, std::string_view) override {
        return {};
    }

    [[nodiscard]] bool Created(const std::string& outPath) const {
        return m_messages.size() == 1 && m_messages[0] == "File " + outPath + " was created.";
    }
    [[nodiscard]] const std::vector<std::string>& messages() const { return m_messages; }

  private:
    std::vector<std::string> m_messages;
};

// Copies the file at path to standard output in pieces.
Result<void> CopyToStandardOutput(const std::string& path, OutputChannels& out) {
    Result<platform::File> file = platform::File::Open(path, platform::File::Access::kRead);
    if (!file) {
        return file.error();
    }
    constexpr size_t kPiece = size_t{1} << 20;
    for (int64_t offset = 0;;) {
        Result<std::string> piece = file->ReadStringAt(offset, kPiece);
        if (!piece) {
            return piece.error();
        }
        if (piece->empty()) {
            return {};
        }
        out.Write(Stream::kOut, *piece);
        offset += static_cast<int64_t>(piece->size());
    }
}

Result<std::string> ReadWholeFile(const std::string& path) {
    Result<platform::File> file = platform::File::Open(path, platform::File::Access::kRead);
    if (!file) {
        return file.error();
    }
    std::string bytes;
    for (;;) {
        Result<std::string> piece =
            file->ReadStringAt(static_cast<int64_t>(bytes.size()), size_t{1} << 20);
        if (!piece) {
            return piece.error();
        }
        if (piece->empty()) {
            return bytes;
        }
        bytes += *piece;
    }
}

// A new private file in the work folder for the table on its way to standard output.
Result<std::string> PrivateFile() {
    Result<std::string> folder = platform::PrepareWorkFolder();
    if (!folder) {
        return folder.error();
    }
    std::string name = platform::JoinPath(*folder, "dump-XXXXXX");
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        return platform::LastSystemError();
    }
    ::close(fd);
    return name;
}

}  // namespace

int RunDumpCommand(const BatchOptions& options) {
    OutputChannels out(true);
    // Named here so that a missing file is told with its name; the dump tells only the reason.
    Result<platform::File> input =
        platform::File::Open(options.inputPath, platform::File::Access::kRead);
    if (!input) {
        out.Error("cannot open " + options.inputPath + ": " + input.error().message);
        return kExitError;
    }

    std::string outPath = options.outputPath;
    if (outPath.empty()) {
        Result<std::string> privateFile = PrivateFile();
        if (!privateFile) {
            out.Error("cannot create a file in the work folder " + platform::WorkFolderPath() +
                      ": " + privateFile.error().message);
            return kExitError;
        }
        outPath = *privateFile;
    }

    MessageRecorder dialogs;
    dumps::DumpIntegers(dialogs, static_cast<int16_t>(options.integerSize),
                        static_cast<int16_t>(options.columns), options.inputPath, outPath, 1);
    int status = kExitHits;
    if (!dialogs.Created(outPath)) {
        for (const std::string& message : dialogs.messages()) {
            if (message != "File " + outPath + " was created.") {
                out.Error("dump of " + options.inputPath + " into " +
                          (options.outputPath.empty() ? "standard output" : outPath) + ": " +
                          message);
            }
        }
        status = kExitError;
    }
    if (options.outputPath.empty()) {
        if (status == kExitHits) {
            Result<void> copied = CopyToStandardOutput(outPath, out);
            if (!copied) {
                out.Error("cannot read back " + outPath + ": " + copied.error().message);
                status = kExitError;
            }
        }
        (void)platform::DeleteFile(outPath);
    }
    out.Flush();
    return out.failed() ? kExitError : status;
}

int RunWmfCommand(const BatchOptions& options) {
    OutputChannels out(true);
    Result<std::string> bytes = ReadWholeFile(options.inputPath);
    if (!bytes) {
        out.Error("cannot read " + options.inputPath + ": " + bytes.error().message);
        return kExitError;
    }
    // The whole file is one page, so that no record is cut at a page boundary.
    const std::string listing = dumps::ListMetafileRecords(*bytes, 1, false);
    std::string lines;
    lines.reserve(listing.size());
    for (size_t i = 0; i < listing.size(); ++i) {
        if (listing[i] == '\r' && i + 1 < listing.size() && listing[i + 1] == '\n') {
            continue;
        }
        lines += listing[i];
    }
    out.Write(Stream::kOut, lines);
    out.Flush();
    return out.failed() ? kExitError : kExitHits;
}

}  // namespace zentrask::cli
