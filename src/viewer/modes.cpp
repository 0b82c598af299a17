// Choosing the display mode (with automatic detection), the row width and the display state.
#include "viewer/modes.h"

#include "core/app_state.h"
#include "core/number_reader.h"
#include "core/text_helpers.h"
#include "platform/files.h"
#include "viewer/file_open.h"
#include "viewer/page_format.h"

namespace zentrask::viewer {
namespace {

// Settles what the viewer should do when a display mode, row width or offset style is asked for,
// and leaves the acting to the caller. ChooseMode does most of the work: it applies the Full Text
// length limit, then decides whether the page text can be turned back into bytes or must be read
// again, and only then resolves AutoDetect. The remaining functions are small rules that keep no
// state.
constexpr int16_t kMinimumWidth = 4;

}  // namespace

bool LooksBinary(const std::string& path, core::Dialogs& dialogs) {
    const Result<platform::File> file =
        OpenShowingError(path, platform::File::Access::kRead, dialogs);
    if (!file)
        return false;
    Result<std::string> head = file->ReadStringAt(0, core::kBinarySniffBytes);
    // A failed read counts as not binary, just as a failed open does, so detection then falls to
    // Pure Text.
    return head && core::HeadLooksBinary(*head);
}

std::optional<std::string> LeaveFullTextIfTooLong(int16_t& mode, const std::string& path) {
    if (mode != core::kFullText)
        return std::nullopt;
    std::optional<std::string> refused = FullTextRefusalFor(path);
    if (refused)
        mode = core::kPureText;
    return refused;
}

int16_t ResolveAutoDetect(const std::string& path, core::Dialogs& dialogs) {
    return LooksBinary(path, dialogs) ? core::kBinaryText : core::kPureText;
}

ModeChoice ChooseMode(int16_t oldMode, int16_t newIndex, std::string_view text, HexState hexState,
                      const std::string& path, core::Dialogs& dialogs) {
    ModeChoice choice;
    // Must come first: it may change newIndex itself, and every later test has to see Pure Text
    // instead of the refused Full Text.
    if (std::optional<std::string> refused = LeaveFullTextIfTooLong(newIndex, path))
        choice.fullTextRefused = std::move(*refused);
    const bool oldBinary = oldMode == core::kPureBinary || oldMode == core::kBinaryText;
    choice.reload = newIndex == core::kFullText || oldMode == core::kFullText ||
                    (oldBinary && hexState == kMetafileListing);
    // A reload never decodes the old text, so a malformed row blocks only a switch that would
    // reuse it.
    if (!choice.reload && oldBinary) {
        if (const std::optional<std::string> problem = FindRowProblem(text, oldMode)) {
            choice.viewMode = oldMode;
            choice.refusal = "The display mode was not changed: " + *problem + " first.";
            return choice;
        }
    }
    if (!choice.reload) {
        choice.bytes = oldMode == core::kPureText ? std::string(text) : DecodePage(text);
        choice.reload = choice.bytes.empty();
    }
    choice.viewMode = newIndex;
    if (newIndex == core::kAutoDetect) {
        if (LooksBinary(path, dialogs)) {
            choice.viewMode = core::kBinaryText;
        } else {
            const Result<int64_t> length = platform::FileLength(path);
            // At 10000 bytes the page is kept; at 10001 viewMode stays AutoDetect for the reload
            // to resolve. An unknown length counts as short.
            if (length && *length > kAutoDetectKeepLimit) {
                choice.reload = true;
            } else {
                choice.viewMode = core::kPureText;
            }
        }
    }
    // AutoDetect can ask for a reload after the bytes were decoded, so they are dropped here.
    if (choice.reload)
        choice.bytes.clear();
    return choice;
}

std::optional<int16_t> ParseWidth(std::string_view text) {
    const double number = core::ReadNumber(text);
    // Compared before rounding, so 3.9 is refused although it would round to 4.
    if (number < kMinimumWidth)
        return std::nullopt;
    return core::RoundToInt16(number);
}

std::optional<std::string> FullTextRefusal(std::string_view path, int64_t fileLength) {
    if (fileLength <= kFullTextLimit)
        return std::nullopt;
    return std::string(path) + " has " + std::to_string(fileLength) +
           " bytes, too many for Full Text (at most " + std::to_string(kFullTextLimit) +
           " bytes). It is shown in Pure Text, page by page.";
}

std::optional<std::string> FullTextRefusalFor(const std::string& path) {
    const Result<int64_t> length = platform::FileLength(path);
    // When the length cannot be learnt, nothing is refused and Full Text stands.
    return length ? FullTextRefusal(path, *length) : std::nullopt;
}

HexState NextHexState(HexState hexState) {
    switch (hexState) {
        case kDecimalOffsets:
            return kHexOffsets;
        case kHexOffsets:
            return kHexBlockOffsets;
        case kHexBlockOffsets:
            return kDecimalOffsets;
        case kMetafileListing:
            break;
    }
    return kHexOffsets;
}

HexState ToggleMeta(HexState hexState) {
    // The earlier offset style is not remembered: from state 2, two toggles end in state 1.
    return hexState == kMetafileListing ? kHexOffsets : kMetafileListing;
}

int16_t CtrlBIndex(int16_t currentIndex) {
    // Gives only the binary modes for list entries: 0, 2 and 4 lead to 1, while 1 and 3 lead to 0.
    return static_cast<int16_t>((currentIndex + 1) % 2);
}

}  // namespace zentrask::viewer
