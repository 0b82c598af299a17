// Benchmark driver: whole runs of the engine on one file, as the main window starts them, and
// the generator of the text file they are timed on.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/app_state.h"
#include "core/dialogs.h"
#include "engine/find_in_files.h"
#include "window_wording/file_messages.h"

namespace {

using namespace zentrask;

// The window without a window: results and statuses are dropped, questions never asked, the
// messages of files that failed written to standard error.
class Quiet : public engine::RunDisplay, public core::RunControl {
  public:
    void ClearResults() override {}
    void AddResult(size_t, int64_t) override {}
    void ShowStatus(const engine::RunStatus&, bool) override {}
    void MarkReplaced(size_t, int64_t) override {}
    void ReportFile(std::string_view shownPath, const engine::FileOutcome& outcome) override {
        if (auto message = window_wording::FileMessage(shownPath, outcome))
            std::fprintf(stderr, "%.*s\n", static_cast<int>(message->size()), message->data());
    }
    core::Answer AskReplace(const engine::ReplaceQuestion&) override { return core::Answer::kYes; }
    void SetBusy(bool) override {}
    bool KeepGoing() override { return true; }
};

int Run(const std::string& path, const std::string& find, bool replace,
        const std::string& replaceText, const std::string& workFolder) {
    core::AppState state;
    state.convertAngleCodes = true;
    Quiet window;
    engine::Engine engine(state);
    engine::RunInputs inputs;
    inputs.findText = find;
    inputs.replaceMode = replace;
    inputs.replaceText = replaceText;
    inputs.matchCase = true;
    inputs.workFolder = workFolder;
    inputs.files.push_back({path, path, false});
    const engine::RunSummary summary = engine.FindInFiles(inputs, window, window);
    std::printf("%lld\n", static_cast<long long>(summary.hits));
    return summary.outcome == engine::RunSummary::Outcome::kCompleted ? 0 : 1;
}

// Lines of lower-case words, 40 to 80 bytes each with the LF, and the rare text on a few lines.
int Generate(const std::string& path, int64_t size, const std::string& rare) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr)
        return 1;
    // The xorshift state must not be zero, since shifts and XORs would keep it zero for good. As
    // it is fixed, the same arguments give the same file.
    uint64_t x = 88172645463325252ull;
    auto next = [&x] {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return x;
    };
    std::string block;
    int64_t written = 0;
    int64_t line = 0;
    while (written < size) {
        block.clear();
        while (block.size() < (size_t{1} << 20)) {
            // The target is 39 to 79 bytes. Words are added until it is reached, so the last one
            // can pass it by up to 9 bytes: at 38 of 39, a nine-letter word and its space make 48.
            const size_t length = 39 + next() % 41;
            const size_t start = block.size();
            if (++line % 5000000 == 0)
                block += rare + " ";
            while (block.size() - start < length) {
                const size_t word = 2 + next() % 8;
                for (size_t i = 0; i < word; ++i)
                    block += static_cast<char>('a' + next() % 26);
                block += ' ';
            }
            // The space after the last word becomes the LF, which leaves the line's length as it
            // was.
            block.back() = '\n';
        }
        // The last block is cut so that the file has exactly size bytes, even if that falls inside
        // a word; the final byte is then overwritten with LF, not appended.
        const size_t count = static_cast<size_t>(
            std::min<int64_t>(static_cast<int64_t>(block.size()), size - written));
        if (std::fwrite(block.data(), 1, count, out) != count)
            return 1;
        written += static_cast<int64_t>(count);
    }
    // The last line ends like every other, so that every tool sees the same lines.
    if (size > 0 && (std::fseek(out, -1, SEEK_END) != 0 || std::fputc('\n', out) == EOF))
        return 1;
    // Buffered bytes may reach the disk only at the close, so a full disk can first show up here.
    return std::fclose(out) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 4 && args[0] == "generate")
        return Generate(args[1], std::atoll(args[2].c_str()), args[3]);
    if (args.size() == 3 && args[0] == "find")
        return Run(args[1], args[2], false, "", "");
    if (args.size() == 5 && args[0] == "replace")
        return Run(args[1], args[2], true, args[3], args[4]);
    std::fprintf(stderr,
                 "usage: engine_bench generate FILE BYTES RARE\n"
                 "       engine_bench find FILE FINDTEXT\n"
                 "       engine_bench replace FILE FINDTEXT REPLACETEXT WORKFOLDER\n");
    return 2;
}
