// The texts and command lines behind the main window's Options, edit entries and Help.
#include "ui/main_tools.h"

#include "core/app_state.h"
#include "core/text_helpers.h"
#include "platform/paths.h"
#include "platform/work_folder.h"

namespace zentrask::ui {
namespace {

// Turns plain values into the texts, settings, log mask and editor command that the main window
// uses, and keeps no state between calls. The caption builders pass file names through
// EscapeAccessKeys, so the access key stays the one their own text sets. EditorCommand keeps the
// program and each argument as separate strings, and CommandLineText joins such a result into one
// readable line, adding quotation marks only there.
std::string EscapeAccessKeys(std::string_view name) {
    std::string escaped;
    for (const char c : name) {
        if (c == '&')
            escaped += '&';
        // Runs for every character, so an "&" is added twice: "R&D" becomes "R&&D".
        escaped += c;
    }
    return escaped;
}

// Only a space brings the quotation marks; an empty word comes back empty.
std::string QuotedWhenSpaced(const std::string& word) {
    return word.find(' ') == std::string::npos ? word : '"' + word + '"';
}

}  // namespace

std::string HelpText() {
    const std::string paragraphBreak = std::string(core::kCrLf) + std::string(core::kCrLf);
    return "Zentrask by the Zentrask developers allows simple but effective direct batch "
           "editing of binary or ASCII files." +
           paragraphBreak +
           "To indicate non-ASCII code, use standard WEB hexidecimal notation: " + paragraphBreak +
           "%0D is <CR>, %0A is <LF>, so %0D%0A is <CR><LF>" + paragraphBreak +
           "SHIFT-CLICK or CTRL-CLICK on the first list selects specific files to modify. " +
           paragraphBreak + "Double-Clicking on either list allows editing of the file.";
}

core::AppState StartupSettings() {
    core::AppState settings;
    settings.iniPath = platform::DefaultIniPath();
    settings.editorName = platform::EditorName();
    settings.convertAngleCodes = true;
    return settings;
}

int16_t LogBit(int index) {
    switch (index) {
        case 0:
            return core::kLogFinds;
        case 1:
            return core::kLogReplaces;
        default:
            return 0;
    }
}

// checked is the mark before the change, so a checked entry has its bit cleared and an unchecked
// one has it set: mask 0 with index 1 unchecked gives kLogReplaces. For an unknown index the bit
// is 0 and the mask comes back unchanged.
int16_t ToggledLogMask(int16_t logMask, int index, bool checked) {
    const int16_t bit = LogBit(index);
    return static_cast<int16_t>(checked ? logMask & ~bit : logMask | bit);
}

std::string EditCaption(std::string_view name, std::string_view editorName) {
    return "&Edit " + EscapeAccessKeys(name) + " using " + std::string(editorName);
}

std::string Edit2Caption(std::string_view name, std::string_view editorName) {
    const std::string suffix =
        editorName == kScrivlet ? std::string(kScrivlet) + " -p" : std::string(editorName);
    return "E&dit " + EscapeAccessKeys(name) + " using " + suffix;
}

ProgramStart EditorCommand(const std::vector<std::string>& editorWords, std::string_view path,
                           std::optional<int64_t> position, std::string_view programFolder) {
    // Stays true when programFolder is empty: the bare name is then the program, and a given
    // position is still passed.
    const bool scrivlet = editorWords.size() == 1 && editorWords.front() == kScrivlet;
    ProgramStart start;
    // Scrivlet was chosen at start-up because it lies beside this program; it need not be on
    // the search path.
    if (scrivlet && !programFolder.empty()) {
        start.program = std::string(programFolder) + "/" + std::string(kScrivlet);
    } else if (!editorWords.empty()) {
        start.program = editorWords.front();
        // A single word leaves this range empty, so the path becomes the first argument.
        start.arguments.assign(editorWords.begin() + 1, editorWords.end());
    }
    // The lines give absolute paths; should one ever be relative, a name beginning with "-" must
    // still reach the editor as a file, not as an option.
    start.arguments.push_back(path.starts_with('/') ? std::string(path) : "./" + std::string(path));
    // Tests whether a position is present, not its value, so position 0 still adds "-p" and "0".
    if (scrivlet && position) {
        start.arguments.emplace_back("-p");
        start.arguments.push_back(std::to_string(*position));
    }
    return start;
}

std::string CommandLineText(const ProgramStart& start) {
    std::string text = QuotedWhenSpaced(start.program);
    for (const std::string& argument : start.arguments)
        text += ' ' + QuotedWhenSpaced(argument);
    return text;
}

}  // namespace zentrask::ui
