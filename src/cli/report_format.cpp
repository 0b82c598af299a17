// JSON objects (nlohmann-json) and the closing line.
#include "cli/report_format.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "core/byte_notation.h"
#include "core/text_helpers.h"
#include "engine/hit_report.h"
#include "engine/scan.h"

namespace zentrask::cli {
namespace {

// The log's rendering: display cells of the first 50 bytes, printable bytes as themselves.
std::string LogText(std::string_view bytes) {
    return core::BytesToDisplay(bytes.substr(0, engine::kContextBytes), 100, true);
}

// File names are bytes in the system's encoding; JSON wants UTF-8, so a name that is not
// valid UTF-8 gets U+FFFD in place of its bad bytes rather than failing the whole output.
std::string Line(const nlohmann::ordered_json& object) {
    // An indent of -1 puts the whole object on one line, and line breaks inside strings are
    // escaped, so each object takes exactly one line of output.
    return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

std::string Hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        // Without the cast a byte from 0x80 up could be a negative char, and the shift would index
        // before the table. Byte 0xE9 gives "E9".
        const auto byte = static_cast<unsigned char>(c);
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0x0F];
    }
    return hex;
}

std::string Cells(std::string_view bytes) {
    return core::BytesToDisplay(bytes, 0, true);
}

}  // namespace

// Builds one hit object, its keys in insertion order. position counts from 1 and offset from 0, so
// position 1 gives offset 0. Matched and replacement bytes go out in hex because they need not be
// valid UTF-8, and Line would alter them as text.
std::string HitJson(std::string_view file, int64_t position, std::string_view fromHit,
                    std::string_view before, std::string_view entry, std::string_view matched,
                    const std::string* replacement) {
    nlohmann::ordered_json object = {
        {"type", "hit"},
        {"file", file},
        {"file_bytes", engine::EscapedName(file, engine::NameBytes::kAscii)},
        {"position", position},
        {"text", LogText(fromHit)},
        {"before",
         LogText(before.substr(
             before.size() > engine::kContextBytes ? before.size() - engine::kContextBytes : 0))},
        {"offset", position - 1},
        {"length", matched.size()},
        {"matched_hex", Hex(matched)}};
    // A null replacement leaves the key out, while an empty one writes "replacement_hex" as "", so
    // a deletion stays distinct from a hit without a replacement.
    if (replacement != nullptr) {
        object["replacement_hex"] = Hex(*replacement);
    }
    if (!entry.empty()) {
        object["entry"] = entry;
    }
    return Line(object);
}

// Gives two rows that differ only in label and changed bytes: hitLine, "old" or "new", the text
// before, the bytes, the text after, parted by tabs. hitLine must come without a line end, since
// the columns are appended to it.
std::string ChangeRows(std::string_view hitLine, std::string_view before, std::string_view matched,
                       std::string_view replacement, std::string_view after) {
    // Keeps the end of before, the bytes next to the hit; a shorter before is taken whole. The
    // text after the hit is cut from its start for the same reason.
    const std::string_view near =
        before.substr(before.size() > kRowContextBytes ? before.size() - kRowContextBytes : 0);
    const std::string shownBefore = Cells(near);
    const std::string shownAfter = Cells(after.substr(0, kRowContextBytes));
    std::string rows;
    for (const auto& [label, bytes] : {std::pair{"old", matched}, std::pair{"new", replacement}}) {
        rows += hitLine;
        rows += '\t';
        rows += label;
        rows += '\t' + shownBefore + '\t' + Cells(bytes) + '\t' + shownAfter + '\n';
    }
    return rows;
}

// Cuts nothing itself: diff.hunks is already shortened, and maxLines serves only the wording. With
// maxLines 50 and 12 lines left out, the last line reads "[diff cut after 50 lines: 12 more left
// out]".
std::string DiffText(std::string_view shownName, const UnifiedDiff& diff, int64_t maxLines) {
    std::string text =
        "--- a/" + std::string(shownName) + "\n+++ b/" + std::string(shownName) + "\n" + diff.hunks;
    if (diff.linesLeftOut > 0) {
        text += "[diff cut after " + std::to_string(maxLines) +
                " lines: " + std::to_string(diff.linesLeftOut) + " more left out]\n";
    }
    return text;
}

std::string BinaryDiffLine(std::string_view shownName) {
    return "Binary files a/" + std::string(shownName) + " and b/" + std::string(shownName) +
           " differ\n";
}

// A null diff means a binary file: binary is true, hunks is empty and lines_left_out is 0, so a
// reader finds the same keys either way.
std::string DiffJson(std::string_view file, const UnifiedDiff* diff) {
    return Line({{"type", "diff"},
                 {"file", file},
                 {"file_bytes", engine::EscapedName(file, engine::NameBytes::kAscii)},
                 {"binary", diff == nullptr},
                 {"hunks", diff != nullptr ? diff->hunks : std::string()},
                 {"lines_left_out", diff != nullptr ? diff->linesLeftOut : 0}});
}

// Returns the note without a line end, unlike the diff texts and the JSON lines here, which bring
// their own.
std::string SameFileNote(const Totals::SameFile& same) {
    return engine::EscapedName(same.file, engine::NameBytes::kText) +
           " leads to the same file as " +
           engine::EscapedName(same.sameAs, engine::NameBytes::kText) +
           ": worked on once, under the earlier name";
}

std::string SummaryJson(const Totals& totals) {
    // Starting from array() matters when nothing was skipped: a default-constructed value would be
    // written as null, this one as []. The two lists below are set up likewise.
    nlohmann::ordered_json skipped = nlohmann::ordered_json::array();
    for (const Totals::Skipped& file : totals.skipped) {
        skipped.push_back(
            {{"file", file.file},
             {"file_bytes", engine::EscapedName(file.file, engine::NameBytes::kAscii)},
             {"reason", file.reason}});
    }
    nlohmann::ordered_json sameFiles = nlohmann::ordered_json::array();
    for (const Totals::SameFile& file : totals.sameFiles) {
        sameFiles.push_back(
            {{"file", file.file},
             {"file_bytes", engine::EscapedName(file.file, engine::NameBytes::kAscii)},
             {"same_as", file.sameAs},
             {"same_as_bytes", engine::EscapedName(file.sameAs, engine::NameBytes::kAscii)}});
    }
    nlohmann::ordered_json split = nlohmann::ordered_json::array();
    for (const std::string& file : totals.splitLinks) {
        split.push_back(
            {{"file", file}, {"file_bytes", engine::EscapedName(file, engine::NameBytes::kAscii)}});
    }
    return Line({{"type", "summary"},
                 {"hits", totals.hits},
                 {"files_searched", totals.filesSearched},
                 {"files_with_hits", totals.filesWithHits},
                 {"files_rewritten", totals.filesRewritten},
                 {"files_skipped", skipped},
                 {"same_files", sameFiles},
                 {"hard_links_split", split},
                 {"dry_run", totals.dryRun},
                 {"stopped", totals.stopped}});
}

// rewrites is tested before dryRun, so the dry run wording appears only when rewrites is false.
// Three hits in two rewritten files with one file skipped give "3 hits in 2 files (2 files
// rewritten, 1 file skipped)". The parenthesis opened with the hit counts is closed in the return,
// after the optional skipped part.
std::string ClosingLine(const Totals& totals) {
    std::string line = totals.stopped ? "stopped: " : "";
    line += core::Counted(totals.hits, "hit", "hits") + " in " +
            core::Counted(totals.filesWithHits, "file", "files") + " (";
    if (totals.rewrites) {
        line += core::Counted(totals.filesRewritten, "file", "files") + " rewritten";
    } else if (totals.dryRun) {
        line += "dry run: " + core::Counted(totals.filesSearched, "file", "files") +
                " searched, none rewritten";
    } else {
        line += core::Counted(totals.filesSearched, "file", "files") + " searched";
    }
    if (!totals.skipped.empty()) {
        line += ", " + core::Counted(static_cast<int64_t>(totals.skipped.size()), "file", "files") +
                " skipped";
    }
    return line + ")\n";
}

}  // namespace zentrask::cli
