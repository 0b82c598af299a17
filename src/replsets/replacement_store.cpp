// The named find/replace entries of the replacement file and the Replacements menu.
#include "replsets/replacement_store.h"

#include <cerrno>

#include "core/number_reader.h"
#include "core/text_helpers.h"
#include "replsets/profile_access.h"

namespace zentrask::replsets {
namespace {

constexpr std::string_view kUserPrefix = "USER-";
constexpr std::string_view kKeySeparator{"\0", 1};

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

std::string Request(std::string_view name) {
    return std::string(kSection) + "|" + std::string(name);
}

// The file drops blanks at both ends of a value when it is read: a TAB there is written as a
// code, as every space is.
std::string EncodeEndTabs(std::string_view entry) {
    const size_t first = entry.find_first_not_of('\t');
    if (first == std::string_view::npos) {
        std::string codes;
        for (size_t i = 0; i < entry.size(); ++i)
            codes += "%09";
        return codes;
    }
    const size_t last = entry.find_last_not_of('\t');
    std::string encoded;
    for (size_t i = 0; i < first; ++i)
        encoded += "%09";
    encoded.append(entry.substr(first, last + 1 - first));
    for (size_t i = last + 1; i < entry.size(); ++i)
        encoded += "%09";
    return encoded;
}

std::string RefusalReason(const Error& error) {
    if (error.code == EINVAL)
        return "An entry's name may not be blank or begin with \"[\" or \";\", and neither the "
               "name nor "
               "the texts may hold a NUL character.";
    return error.message;
}

}  // namespace

bool IsDefaultFile(std::string_view iniPath) {
    return iniPath.find(kDefaultFileName) != std::string_view::npos;
}

FindReplaceTexts SplitEntry(std::string_view entryText) {
    FindReplaceTexts texts;
    texts.replace = entryText;
    texts.find = core::PopToken(texts.replace, kEntrySeparator);
    return texts;
}

ReplacementMenu LoadReplacements(const StoreContext& context, bool showMessage) {
    core::AppState& state = context.state;
    state.replacementSpec = kSection;
    std::string keyList = ProfileAccess(state, kListKeys);
    if (keyList.empty()) {
        state.replacementSpec = Request(kDefaultEntryName) + "=" + std::string(kDefaultEntryText);
        static_cast<void>(ProfileAccess(state, kWriteValue));
        keyList = kDefaultEntryName;
    }

    std::vector<std::string> names;
    while (!keyList.empty()) {
        std::string name = core::PopToken(keyList, kKeySeparator);
        RaiseLastUserNumber(state, name);
        if (!name.empty())
            names.push_back(std::move(name));
    }

    ReplacementMenu menu;
    for (std::string& name : names) {
        state.replacementSpec = Request(name);
        std::string tag = ProfileAccess(state, kReadValue);
        menu.items.push_back({std::move(name), std::move(tag)});
        ++menu.entryCount;
    }
    menu.items.push_back({"-", ""});
    menu.items.push_back({"&New", ""});
    if (!IsDefaultFile(state.iniPath)) {
        menu.items.push_back({"Replace &All of the Above", std::string(kTagReplaceAll)});
        menu.items.push_back({"Find &All of the Above", std::string(kTagFindAll)});
    }

    context.resultsList.Clear();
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

    std::string entry = boxes.find + std::string(kEntrySeparator) + boxes.replace;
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

    core::ReplaceAll(entry, " ", "%20");
    core::ReplaceAll(entry, "\r", "%0D");
    core::ReplaceAll(entry, "\n", "%0A");
    entry = EncodeEndTabs(entry);
    core::ReplaceAll(entryName, "=", "-");
    state.replacementSpec = Request(entryName) + "=" + entry;
    const Result<void> written = WriteProfileValue(state);
    // A run's "Previous" that cannot be stored is not worth a message on every run; an entry
    // the user named and asked for is.
    if (!written && !name.empty()) {
        context.dialogs.Message("The entry " + entryName + " was not stored in " + state.iniPath +
                                ":" + std::string(core::kCrLf) + RefusalReason(written.error()));
        return std::nullopt;
    }
    currentEntryName = entryName;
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
