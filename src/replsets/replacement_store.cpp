// The named find/replace entries of the replacement file and the Replacements menu.
#include "replsets/replacement_store.h"

#include <algorithm>

#include "core/number_reader.h"
#include "core/text_helpers.h"
#include "platform/ini_profile.h"

namespace zentrask::replsets {
namespace {

constexpr std::string_view kUserPrefix = "USER-";

void RaiseLastUserNumber(core::AppState& state, std::string_view name) {
    if (core::UpperCaseAscii(name.substr(0, kUserPrefix.size())) != kUserPrefix)
        return;
    const auto number = core::RoundToInt16(core::ReadNumber(name.substr(kUserPrefix.size())));
    if (number && *number > state.lastUserNumber)
        state.lastUserNumber = *number;
}

// Counted in a wider type: after User-32767 the proposal is User-32768, not a wrapped
// User--32768. Loads pass over that name, so the proposal stays User-32768 from then on.
std::string NextUserName(int16_t lastUserNumber) {
    return "User-" + std::to_string(static_cast<int32_t>(lastUserNumber) + 1);
}

// Why the file would not give name back, if it would not: a key line beginning with "[" reads
// as a section, one beginning with ";" as a comment, blanks at the ends of a key are trimmed,
// and a line break or a NUL would end it.
std::optional<std::string_view> NameRefusal(std::string_view name) {
    if (name.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
        return "An entry's name may not hold a line break or a NUL character.";
    if (name.front() == '[' || name.front() == ';')
        return "An entry's name may not begin with \"[\" or \";\".";
    if (name.front() == ' ' || name.front() == '\t' || name.back() == ' ' || name.back() == '\t')
        return "An entry's name may not begin or end with a space or a TAB.";
    return std::nullopt;
}

std::string NotStoredMessage(std::string_view name, const std::string& iniPath,
                             std::string_view reason) {
    return "The entry " + std::string(name) + " was not stored in " + iniPath + ":" +
           std::string(core::kCrLf) + std::string(reason);
}

}  // namespace

bool IsDefaultFile(std::string_view iniPath) {
    return iniPath.find(kDefaultFileName) != std::string_view::npos;
}

Result<std::vector<StoredEntry>> ReadEntries(const std::string& iniPath,
                                             const std::function<bool()>& stopRequested) {
    auto section = platform::ReadProfileSection(kSection, iniPath, stopRequested);
    if (!section)
        return section.error();
    std::vector<StoredEntry> entries;
    entries.reserve(section->size());
    for (platform::ProfileEntry& entry : *section)
        entries.push_back({std::move(entry.name), std::move(entry.value)});
    return entries;
}

Result<void> WriteEntry(const std::string& iniPath, std::string_view name, std::string_view text) {
    return platform::WriteProfileString(kSection, name, text, iniPath);
}

Result<void> MarkWildcards(const std::string& iniPath, std::string_view name, bool on) {
    return on ? platform::WriteProfileString(kWildcardsSection, name, "1", iniPath)
              : platform::RemoveProfileKey(kWildcardsSection, name, iniPath);
}

Result<std::vector<std::string>> ReadWildcardNames(const std::string& iniPath) {
    auto section = platform::ReadProfileSection(kWildcardsSection, iniPath);
    if (!section)
        return section.error();
    std::vector<std::string> names;
    for (const platform::ProfileEntry& entry : *section) {
        if (entry.value == "1")
            names.push_back(core::LowerCaseAscii(entry.name));
    }
    return names;
}

ReplacementMenu LoadReplacements(const StoreContext& context, bool showMessage) {
    core::AppState& state = context.state;
    Result<std::vector<StoredEntry>> read = ReadEntries(state.iniPath);
    std::vector<StoredEntry> entries;
    if (read) {
        entries = std::move(read).value();
    } else if (read.error().kind == Error::Kind::kNotAsciiText) {
        context.dialogs.Message("The replacements of " + state.iniPath +
                                " cannot be used: " + read.error().message + ".");
    }
    // A file that could not be read for another reason is taken as empty, as a missing one
    // is: the write of the default entry then fails too, and nothing in it is touched.
    if (entries.empty() && (read || read.error().kind != Error::Kind::kNotAsciiText)) {
        const bool written = WriteEntry(state.iniPath, kDefaultEntryName, kDefaultEntryText).ok();
        entries.push_back(
            {std::string(kDefaultEntryName), written ? std::string(kDefaultEntryText) : ""});
    }

    // Read after the entries, so a file that cannot be used has told so once already.
    Result<std::vector<std::string>> readNames = ReadWildcardNames(state.iniPath);
    const std::vector<std::string> wildcards =
        readNames ? std::move(readNames).value() : std::vector<std::string>();
    ReplacementMenu menu;
    menu.items.reserve(entries.size() + 4);
    for (StoredEntry& entry : entries) {
        RaiseLastUserNumber(state, entry.name);
        const bool withWildcards = std::find(wildcards.begin(), wildcards.end(),
                                             core::LowerCaseAscii(entry.name)) != wildcards.end();
        menu.items.push_back({std::move(entry.name), std::move(entry.text), withWildcards});
    }
    menu.entryCount = static_cast<int64_t>(menu.items.size());
    menu.items.push_back({"-", ""});
    menu.items.push_back({"&New", ""});
    if (!IsDefaultFile(state.iniPath)) {
        menu.items.push_back({"Replace &All of the Above", std::string(kTagReplaceAll)});
        menu.items.push_back({"Find &All of the Above", std::string(kTagFindAll)});
    }

    if (showMessage) {
        context.dialogs.Message(std::to_string(menu.entryCount) + " replacements loaded from " +
                                state.iniPath + ".");
    }
    return menu;
}

std::optional<ReplacementMenu> SaveReplacement(const StoreContext& context, std::string_view name,
                                               const FindReplaceTexts& boxes,
                                               std::string& currentEntryName) {
    core::AppState& state = context.state;
    if (name.empty() && !IsDefaultFile(state.iniPath))
        return std::nullopt;

    const std::string entry = boxes.find + std::string(kEntrySeparator) + boxes.replace;
    std::string entryName;
    if (name.empty()) {
        entryName = kPreviousName;
    } else {
        const std::string proposal =
            name == kPreviousName ? NextUserName(state.lastUserNumber) : std::string(name);
        const std::string prompt = "Name for " + std::string(core::kCrLf) +
                                   std::string(core::kCrLf) + entry + std::string(core::kCrLf) +
                                   std::string(core::kCrLf) + "?";
        entryName = context.dialogs.Input(prompt, "", proposal);
        if (entryName.empty())
            return std::nullopt;
    }

    core::ReplaceAll(entryName, "=", "-");
    if (const auto refusal = NameRefusal(entryName)) {
        context.dialogs.Message(NotStoredMessage(entryName, state.iniPath, *refusal));
        return std::nullopt;
    }
    const Result<void> written =
        WriteEntry(state.iniPath, entryName, EncodeEntry(boxes, state.convertAngleCodes));
    // A run's "Previous" that cannot be stored is not worth a message on every run (nor a
    // reload that would tell again why the file cannot be read); an entry the user named and
    // asked for is.
    if (!written) {
        if (name.empty()) {
            currentEntryName = entryName;
        } else {
            context.dialogs.Message(
                NotStoredMessage(entryName, state.iniPath, written.error().message));
        }
        return std::nullopt;
    }
    currentEntryName = entryName;
    const Result<void> marked = MarkWildcards(state.iniPath, entryName, state.byteWildcards);
    if (!marked && !name.empty()) {
        context.dialogs.Message(NotStoredMessage(entryName, state.iniPath,
                                                 "its byte wildcards: " + marked.error().message));
    }
    return LoadReplacements(context, false);
}

std::optional<ReplacementMenu> OpenReplacementsFile(const StoreContext& context) {
    std::string fileName = context.dialogs.OpenFile(context.state.iniPath, "*.ini|*.ini", "ini");
    if (fileName.empty())
        return std::nullopt;
    context.state.iniPath = std::move(fileName);
    return LoadReplacements(context, true);
}

}  // namespace zentrask::replsets
