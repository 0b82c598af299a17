// The main window's words for a run: its status texts and the replace question; and the refusal
// of texts whose byte wildcards do not fit, which the batch program gives in the same words.
#pragma once

#include <string>
#include <string_view>

#include "engine/find_in_files.h"

namespace zentrask::window_wording {

/// The status text of a run refused because another one is in progress.
inline constexpr std::string_view kRunRefused = "another run is in progress: run refused";

/// The status label's text: "none found" at the start; the shown path of the file opened; the
/// hits of the file being searched; after a while those hits, the files done of the total and
/// the bytes searched per second, for example "12   (3 of 40 files, 85.2 MB/s)" (decimal units
/// with one decimal place: B/s, kB/s, MB/s, GB/s); at the end the number of results lines
/// ("more than 1000" when it is 1000), followed by what rewritten files lost that the rename
/// could not carry.
[[nodiscard]] std::string StatusText(const engine::RunStatus& status);

/// Title of the replace question: path, " byte ", position.
[[nodiscard]] std::string QuestionTitle(const engine::ReplaceQuestion& question);

/// Prompt of the replace question: "Replace ", CR LF, the bytes before the hit (at most 50),
/// CR LF, CR LF, the find bytes (a byte wildcard in its typed notation), "? ", the first 20
/// bytes after the matched bytes; raw bytes.
[[nodiscard]] std::string QuestionPrompt(const engine::ReplaceQuestion& question);

/// The message that refuses a replace whose replace text holds more byte wildcards than its
/// find text.
[[nodiscard]] std::string WildcardMismatchText(const engine::WildcardCounts& counts);

}  // namespace zentrask::window_wording
