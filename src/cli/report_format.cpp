// JSON objects (nlohmann-json) and the closing line.
#include "cli/report_format.h"

#include <nlohmann/json.hpp>

#include "core/byte_notation.h"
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
    return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

std::string Count(int64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

std::string HitJson(std::string_view file, int64_t position, std::string_view fromHit,
                    std::string_view before, std::string_view entry) {
    nlohmann::ordered_json object = {
        {"type", "hit"},
        {"file", file},
        {"file_bytes", engine::EscapedName(file, engine::NameBytes::kAscii)},
        {"position", position},
        {"text", LogText(fromHit)},
        {"before",
         LogText(before.substr(
             before.size() > engine::kContextBytes ? before.size() - engine::kContextBytes : 0))}};
    if (!entry.empty()) {
        object["entry"] = entry;
    }
    return Line(object);
}

std::string SameFileNote(const Totals::SameFile& same) {
    return engine::EscapedName(same.file, engine::NameBytes::kText) +
           " leads to the same file as " +
           engine::EscapedName(same.sameAs, engine::NameBytes::kText) +
           ": worked on once, under the earlier name";
}

std::string SummaryJson(const Totals& totals) {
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

std::string ClosingLine(const Totals& totals) {
    std::string line = totals.stopped ? "stopped: " : "";
    line += Count(totals.hits, "hit", "hits") + " in " +
            Count(totals.filesWithHits, "file", "files") + " (";
    if (totals.rewrites) {
        line += Count(totals.filesRewritten, "file", "files") + " rewritten";
    } else if (totals.dryRun) {
        line += "dry run: " + Count(totals.filesSearched, "file", "files") +
                " searched, none rewritten";
    } else {
        line += Count(totals.filesSearched, "file", "files") + " searched";
    }
    if (!totals.skipped.empty()) {
        line +=
            ", " + Count(static_cast<int64_t>(totals.skipped.size()), "file", "files") + " skipped";
    }
    return line + ")\n";
}

}  // namespace zentrask::cli
