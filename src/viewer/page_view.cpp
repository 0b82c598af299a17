// One render of the viewer: the page read from the file and everything shown around it.
#include "viewer/page_view.h"

#include <algorithm>
#include <limits>

#include "core/byte_notation.h"
#include "core/number_reader.h"
#include "core/text_helpers.h"
#include "platform/files.h"
#include "platform/locale_encoding.h"
#include "viewer/file_open.h"
#include "viewer/page_format.h"
#include "viewer/text_page.h"

namespace zentrask::viewer {
namespace {

// Shared bound of 32767 for page sizes and bar positions. Both are held in int16_t, so the
// narrowing casts in PageSize and ScrollBarFor rely on it.
constexpr int64_t kBarRange = std::numeric_limits<int16_t>::max();
constexpr char kCarriageReturn = '\r';

// The range label's positions: at least eight hexadecimal digits, all that a position needs.
std::string RangeHex(int64_t value) {
    // A negative value cast to unsigned would print as sixteen digits, so it is raised to 0 first.
    return core::UpperHex(static_cast<uint64_t>(std::max<int64_t>(value, 0)), 8);
}

// Positions are 1-based and last is inclusive: start 257 with a page of 256 in a 300-byte file
// gives last 300, so 44 bytes are read from offset 256. A start past the end gives an empty page,
// not an error. Full Text writes 1 back through start.
Result<std::string> ReadPageBytes(const platform::File& file, int64_t& start, int16_t pageSize,
                                  int16_t mode) {
    Result<int64_t> length = file.Length();
    if (!length)
        return length.error();
    int64_t last = *length;
    if (mode == core::kFullText) {
        start = 1;
    } else {
        last = std::min(start + pageSize - 1, *length);
    }
    Result<std::string> bytes =
        file.ReadStringAt(start - 1, static_cast<size_t>(std::max<int64_t>(last - start + 1, 0)));
    if (!bytes)
        return bytes;
    // A CR LF pair is never split at the end of a text page.
    if (mode == core::kPureText && !bytes->empty() && bytes->back() == kCarriageReturn &&
        last < *length) {
        // As a 1-based position, last is also the 0-based offset of the byte after the page.
        Result<std::string> next = file.ReadStringAt(last, 1);
        if (!next)
            return next;
        *bytes += *next;
    }
    // Nor is a character, where the page shows UTF-8 as characters.
    if (mode == core::kPureText && MissingUtf8Tail(*bytes) > 0 && last < *length &&
        platform::LocaleIsUtf8()) {
        Result<std::string> next = file.ReadStringAt(last, MissingUtf8Tail(*bytes));
        if (!next)
            return next;
        // A page ending in E2 82 lacks one byte, and a following AC is appended. Bytes that do not
        // complete the sequence add nothing.
        bytes->append(*next, 0, Utf8SequenceRest(*bytes, *next));
    }
    return bytes;
}

}  // namespace

// Height 6000 and width 16 in a binary mode: 6000 / 10 / 4 = 150, lowered to 144 (nine rows),
// times four = 576. In a text mode the same height gives 3000.
int16_t PageSize(double heightTwips, int16_t width, int16_t mode) {
    const int64_t height = std::max<int64_t>(core::RoundToInt64(heightTwips).value_or(0), 0);
    if (mode == core::kPureBinary || mode == core::kBinaryText) {
        const int64_t rowBytes = std::max<int16_t>(width, 1);
        // Capped before it is lowered to whole rows, so that a step stays whole rows.
        const int64_t quarter = std::min(height / 10 / 4, kBarRange / 4);
        return static_cast<int16_t>((quarter - quarter % rowBytes) * 4);
    }
    return static_cast<int16_t>(std::min(height / 2, kBarRange));
}

ScrollBarSetting ScrollBarFor(int64_t fileLength, int64_t viewStart, int16_t pageSize) {
    ScrollBarSetting bar;
    bar.step = std::max<int64_t>(pageSize / 4, 1);
    // The last step is the one holding the file's last byte: a step past it would show an
    // empty page, so the bar would stand where the page cannot follow.
    bar.lastStep = std::max<int64_t>(fileLength - 1, 0) / bar.step;
    // Rounded up so that maximum fits 16 bits. With 10000000 bytes and a page of 576, step is 144
    // and lastStep 69444, which gives 3 steps per unit and maximum 23148.
    bar.stepsPerUnit = std::max<int64_t>((bar.lastStep + kBarRange - 1) / kBarRange, 1);
    bar.maximum = static_cast<int16_t>(bar.lastStep / bar.stepsPerUnit);
    const int64_t value = std::max<int64_t>(viewStart, 0) / bar.step / bar.stepsPerUnit;
    // viewStart may lie beyond the end of the file, so the value is held at maximum.
    bar.value = static_cast<int16_t>(std::min<int64_t>(value, bar.maximum));
    return bar;
}

int64_t ScrollBarTarget(const ScrollBarSetting& bar, int value) {
    return bar.step * bar.stepsPerUnit * value + 1;
}

std::optional<int64_t> StepKeyTarget(const ScrollBarSetting& bar, int barValue, int64_t viewStart,
                                     int direction) {
    if (bar.stepsPerUnit == 1) {
        const int value = barValue + direction;
        if (value < 0 || value > bar.maximum)
            return std::nullopt;
        return ScrollBarTarget(bar, value);
    }
    // Counted from viewStart because one bar unit would skip pages: with step 144 and 3 steps per
    // unit, PageDown from 145 goes to 289, while a whole unit is 432 bytes.
    const int64_t step = viewStart / bar.step + direction;
    if (step < 0 || step > bar.lastStep)
        return std::nullopt;
    return bar.step * step + 1;
}

std::string CaptionText(std::string_view path, std::optional<int64_t> fileLength) {
    std::string caption(path);
    if (fileLength)
        caption += " (" + std::to_string(*fileLength) + " bytes)";
    return caption;
}

std::string RangeLabel(int64_t viewStart, int64_t viewLength) {
    // Inclusive end: start 257 and length 256 show 257-512. An empty page ends one before its
    // start.
    const int64_t last = viewStart + viewLength - 1;
    return "0x" + RangeHex(viewStart) + "-0x" + RangeHex(last) + " (" + std::to_string(viewStart) +
           "-" + std::to_string(last) + ")";
}

std::optional<std::string> LoadPage(ViewerState& state, core::Dialogs& dialogs,
                                    const std::string& path, int64_t& start, int16_t width,
                                    int16_t mode, HexState hexState) {
    // Stored in state, not just used here, so that ShowPage builds the scroll bar from the size
    // that was read.
    if (state.viewPageSize == 0)
        state.viewPageSize = kFallbackPageSize;
    start = std::max<int64_t>(start, 1);
    const Result<platform::File> file =
        OpenShowingError(path, platform::File::Access::kRead, dialogs);
    state.viewStamp.reset();
    if (!file)
        return std::nullopt;
    // Taken before the read: a change while it reads makes the stamp old, never the page.
    const Result<core::FileStamp> stamp = file->Stamp();
    Result<std::string> bytes = ReadPageBytes(*file, start, state.viewPageSize, mode);
    // A page without a stamp could not be checked against the file when saving, so a failed stamp
    // fails the load through the same message.
    if (bytes && !stamp)
        bytes = stamp.error();
    if (!bytes) {
        std::string text = "Error reading " + path + ":";
        text += core::kCrLf;
        text += bytes.error().message;
        dialogs.Message(text);
        return std::nullopt;
    }
    // The count really read, which may be below the page size at the file's end or above it after
    // an extension. SavePage replaces this many bytes.
    state.viewLength = static_cast<int64_t>(bytes->size());
    state.viewStamp = *stamp;
    return FormatPage(*bytes, start, width, mode, hexState);
}

PageView ShowPage(ViewerState& state, core::Dialogs& dialogs, double heightTwips,
                  HexState hexState) {
    const int16_t mode = state.viewMode;
    // Must precede LoadPage, which reads this size. LoadPage also corrects viewStart through its
    // reference, so the bar and label below use the corrected start.
    state.viewPageSize = PageSize(heightTwips, state.viewWidth, mode);
    PageView view;
    std::optional<std::string> text =
        LoadPage(state, dialogs, state.viewPath, state.viewStart, state.viewWidth, mode, hexState);
    view.loaded = text.has_value();
    view.text = std::move(text).value_or(std::string());
    // Derived from the shown text, so that an untouched page compares equal in PageHasEdits.
    state.viewLoaded =
        mode == core::kPureBinary || mode == core::kBinaryText ? DecodePage(view.text) : view.text;
    view.legendVisible = mode < core::kPureText;
    view.scrollBarVisible = mode != core::kFullText;
    Result<int64_t> length = platform::FileLength(state.viewPath);
    const std::optional<int64_t> fileLength =
        length ? std::optional<int64_t>(*length) : std::nullopt;
    view.scrollBar = ScrollBarFor(fileLength.value_or(0), state.viewStart, state.viewPageSize);
    view.caption = CaptionText(state.viewPath, fileLength);
    // A failed load leaves the previous page's viewLength in state, hence the explicit 0.
    view.rangeLabel = RangeLabel(state.viewStart, view.loaded ? state.viewLength : 0);
    return view;
}

}  // namespace zentrask::viewer
