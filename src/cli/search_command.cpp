// find, replace and run: one pass per find text over the listed files, with the totals of all
// passes at the end.
#include "cli/search_command.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <thread>

#include "cli/batch_pass.h"
#include "cli/exit_status.h"
#include "cli/file_list.h"
#include "cli/file_selection.h"
#include "cli/output_channels.h"
#include "cli/progress_meter.h"
#include "cli/report_format.h"
#include "cli/stop_signal.h"
#include "core/text_helpers.h"
#include "engine/find_in_files.h"
#include "engine/hit_report.h"
#include "journal/journal_writer.h"
#include "platform/directory.h"
#include "replsets/replacement_store.h"
#include "window_wording/run_messages.h"

namespace zentrask::cli {
namespace {

struct Entry {
    std::string name;  ///< the script entry; empty for find and replace
    replsets::FindReplaceTexts texts;
    bool wildcards = false;  ///< the texts hold byte wildcards
};

// The entries of a script in file order, each whole. An entry with an empty value is passed
// over with a note, as Replace All of the Above passes it over. A script without entries is
// refused: loading it in the window would write the default entry into it. A stop asked for
// while a long script is read ends the read (ECANCELED).
Result<std::vector<Entry>> ReadScript(const std::string& path, OutputChannels& out) {
    if (!platform::IsRegularFile(path)) {
        return Error{0, "cannot open the script " + path + ": no such file"};
    }
    Result<std::vector<replsets::StoredEntry>> read =
        replsets::ReadEntries(path, [] { return StopRequested(); });
    if (!read) {
        if (read.error().code == ECANCELED) {
            return Error{ECANCELED, "stopped while reading the script " + path};
        }
        return Error{read.error().code,
                     "cannot read the script " + path + ": " + read.error().message};
    }
    if (read->empty()) {
        return Error{0, "the script " + path + " has no entries in its section [" +
                            std::string(replsets::kSection) + "]"};
    }
    Result<std::vector<std::string>> wildcards = replsets::ReadWildcardNames(path);
    if (!wildcards) {
        return Error{wildcards.error().code,
                     "cannot read the script " + path + ": " + wildcards.error().message};
    }
    std::vector<Entry> entries;
    entries.reserve(read->size());
    for (const replsets::StoredEntry& stored : *read) {
        if (stored.text.empty()) {
            out.Error("the entry " + stored.name + " has an empty value: skipped");
            continue;
        }
        const bool withWildcards = std::find(wildcards->begin(), wildcards->end(),
                                             core::LowerCaseAscii(stored.name)) != wildcards->end();
        entries.push_back(Entry{stored.name, replsets::SplitEntry(stored.text), withWildcards});
    }
    return entries;
}

PassMode ModeOf(const BatchOptions& options) {
    if (options.command == Command::kFind ||
        (options.command == Command::kRun && options.findOnly)) {
        return PassMode::kFind;
    }
    return options.dryRun ? PassMode::kDryRun : PassMode::kReplace;
}

}  // namespace

int RunSearchCommand(const BatchOptions& options) {
    const PassMode mode = ModeOf(options);
    OutputChannels out(mode != PassMode::kReplace);
    if (!options.logPath.empty()) {
        Result<void> opened = out.OpenLog(options.logPath);
        if (!opened) {
            out.Error("cannot open the log " + options.logPath + ": " + opened.error().message);
            return kExitError;
        }
    }

    std::vector<Entry> entries;
    if (options.command == Command::kRun) {
        Result<std::vector<Entry>> script = ReadScript(options.scriptPath, out);
        if (!script) {
            out.Error(script.error().message);
            return script.error().code == ECANCELED ? kExitStopped : kExitError;
        }
        entries = std::move(script).value();
    } else if (!options.pairs.empty()) {
        for (size_t i = 0; i + 1 < options.pairs.size(); i += 2) {
            if (options.pairs[i].empty()) {
                out.Error("FIND is empty");
                return kExitError;
            }
            entries.push_back(
                Entry{{}, {options.pairs[i], options.pairs[i + 1]}, options.wildcards});
        }
    } else {
        if (options.findText.empty()) {
            out.Error("FIND is empty");
            return kExitError;
        }
        entries.push_back(Entry{{}, {options.findText, options.replaceText}, options.wildcards});
    }
    // A replace text that asks for more wildcard bytes than its find text matches is refused
    // before any file is touched.
    if (options.command != Command::kFind &&
        !(options.command == Command::kRun && options.findOnly)) {
        for (const Entry& entry : entries) {
            if (auto mismatch = engine::WildcardMismatch(entry.texts.find, entry.texts.replace,
                                                         options.angleCodes, entry.wildcards)) {
                out.Error((entry.name.empty() ? "" : "the entry " + entry.name + ": ") +
                          window_wording::WildcardMismatchText(*mismatch));
                return kExitError;
            }
        }
    }

    const bool fromList = !options.filesFrom.empty();
    std::optional<listing::DirSelection> selection;
    if (!fromList) {
        Result<listing::DirSelection> prepared = PrepareSelection(options.spec);
        if (!prepared) {
            out.Error(prepared.error().message);
            return kExitError;
        }
        selection = std::move(prepared).value();
    }

    Totals totals;
    totals.rewrites = mode == PassMode::kReplace;
    totals.dryRun = mode == PassMode::kDryRun;

    // A quiet run is silent unless the bar is asked for by name.
    std::unique_ptr<ProgressMeter> progress;
    if (options.progress == ProgressMode::kOn || (options.progress == ProgressMode::kAuto &&
                                                  !options.quiet && ::isatty(STDERR_FILENO) == 1)) {
        progress = std::make_unique<ProgressMeter>(
            [&out](const std::string& line) { out.DrawProgress(line); });
    }

    WalkRules rules;
    rules.includeSubdirs = options.includeSubdirs;
    rules.hidden = options.hidden;
    rules.followLinks = options.followLinks;
    rules.excludes = options.excludes;
    Result<PathGlobs> globs = PathGlobs::Parse(options.globs);
    if (!globs) {
        out.Error(globs.error().message);
        return kExitError;
    }
    rules.globs = std::move(globs).value();
    for (const std::string* own : {&options.scriptPath, &options.logPath, &options.journalPath}) {
        if (!own->empty()) {
            rules.ownFiles.push_back(*own);
        }
    }
    if (mode == PassMode::kReplace) {
        rules.backupSuffix = options.backupSuffix;
    }
    rules.readSizes = progress != nullptr;
    const unsigned jobs =
        options.jobs != 0 ? options.jobs : std::max(1u, std::thread::hardware_concurrency());
    if (options.paths) {
        rules.namePrefix = TypedFolder(options.spec, *selection);
    }
    // A single file named is listed at once and worked on by one worker, which searches a
    // large one on all the threads: workers, a walk and folder readers that would find nothing
    // to do would only cost their starting and stopping.
    const bool oneFile = !fromList && NamesOneFile(*selection, rules);
    // A few threads reading folders ahead keep many workers fed; one worker keeps up with the
    // walk alone.
    rules.readAheadThreads = jobs > 1 && !oneFile ? std::min(jobs, 4u) : 0;

    // Made before any file is touched: a run that cannot record its rewrites does none.
    std::unique_ptr<journal::JournalWriter> journal;
    if (mode == PassMode::kReplace && !options.journalPath.empty()) {
        auto created = journal::JournalWriter::Create(
            options.journalPath,
            "zentrask-batch " + std::string(options.command == Command::kRun ? "run" : "replace") +
                " over " + options.spec);
        if (!created) {
            out.Error("cannot create the journal " + options.journalPath + ": " +
                      created.error().message);
            return kExitError;
        }
        journal = std::move(created.value());
    }

    // The first pass searches the files while the walk is still listing the later ones.
    FileFeed feed;
    WalkOutcome walk;
    auto walkAll = [&] {
        WalkHooks hooks;
        hooks.onFile = [&](int64_t size) {
            if (progress) {
                progress->AddFile(size * static_cast<int64_t>(entries.size()));
            }
        };
        hooks.onUnreadable = [&](const std::string& folder, const Error& error) {
            out.Error("cannot read the folder " +
                      engine::EscapedName(folder, engine::NameBytes::kText) + ": " + error.message);
        };
        if (fromList) {
            FileListRules listRules{options.nulNames, rules.ownFiles, rules.readSizes};
            FileListHooks listHooks{
                hooks.onFile, [&](const std::string& name, const Error& error) {
                    out.Error("cannot open " + engine::EscapedName(name, engine::NameBytes::kText) +
                              ": " + error.message);
                }};
            walk = FeedFileList(options.filesFrom, listRules, feed, listHooks);
        } else {
            walk = WalkSelection(*selection, options.spec, rules, feed, hooks);
        }
        if (progress) {
            progress->SetTotalKnown();
        }
    };
    std::thread walker;
    if (oneFile) {
        walkAll();
    } else {
        walker = std::thread(walkAll);
    }

    // What became of each file over all passes: a file counts once however many entries hit it.
    FileTally tally(options.countPerFile);
    bool failed = false;
    for (const Entry& entry : entries) {
        if (totals.stopped) {
            break;
        }
        if (entry.texts.find.empty()) {
            out.Error("the entry " + entry.name + " has no find text: passed over");
            continue;
        }
        PassSettings settings;
        settings.scan =
            engine::MakeScanOptions(entry.texts.find, entry.texts.replace, options.matchCase,
                                    mode != PassMode::kFind, options.angleCodes, entry.wildcards);
        settings.mode = mode;
        settings.backupSuffix = options.backupSuffix;
        settings.quiet = options.quiet || options.countPerFile || options.filesWithHits;
        settings.skipBinary = options.skipBinary;
        settings.keepMtime = options.keepMtime;
        settings.journal = journal.get();
        // Whether a file has a hit is all that a quiet find or a list of names needs; a count
        // or a log needs every hit.
        if (mode == PassMode::kFind && !options.stats && options.logPath.empty()) {
            if (options.quiet) {
                settings.firstHit = PassSettings::FirstHit::kEndsCommand;
            } else if (options.filesWithHits) {
                settings.firstHit = PassSettings::FirstHit::kEndsFile;
            }
        }
        settings.json = options.json;
        settings.rawNames = options.nulNames;
        settings.diff = options.diff && mode != PassMode::kFind;
        settings.diffLines = options.diffLines;
        settings.log = !options.logPath.empty();
        settings.entryName = entry.name;
        settings.jobs = oneFile ? 1 : jobs;
        // A large file that no other worker is busy beside gets the workers' threads too.
        settings.scan.threads = jobs;
        // A large file searched on one thread is searched in a mapping (main installs the
        // guard that turns a file cut short under it into an error for that file).
        settings.scan.mapped = true;
        if (settings.log) {
            out.Write(Stream::kLog, PassLogHeader(settings));
        }

        const PassResult pass = RunPass(feed, settings, tally, out, progress.get());
        totals.stopped = pass.stopped;
    }
    if (walker.joinable()) {
        walker.join();
    }
    if (progress) {
        progress->Stop();
    }
    if (walk.error) {
        out.Error(walk.error->message);
        failed = true;
    }
    if (walk.nothingListed) {
        out.Error(*walk.nothingListed);
    }
    failed = failed || walk.incomplete;
    totals.stopped = totals.stopped || walk.stopped;

    totals.hits = tally.totalHits();
    failed = failed || tally.anyFailed();
    const bool namesWithHits = !options.quiet && (options.countPerFile || options.filesWithHits);
    for (size_t i = 0; i < tally.size(); ++i) {
        totals.filesSearched += tally.searched(i) ? 1 : 0;
        totals.filesWithHits += tally.hasHits(i) ? 1 : 0;
        totals.filesRewritten += tally.rewritten(i) ? 1 : 0;
        const std::string* skipReason = tally.skipReason(i);
        const bool named = skipReason != nullptr || tally.sameAsEarlier(i) || tally.splitLinks(i) ||
                           (tally.hasHits(i) && namesWithHits);
        if (!named) {
            continue;
        }
        const std::optional<ListedFile> listed = feed.At(i);
        const std::string name = listed ? listed->name : std::string();
        if (skipReason != nullptr) {
            totals.skipped.push_back({name, *skipReason});
        }
        if (tally.sameAsEarlier(i) && listed && listed->sameAs) {
            const std::optional<ListedFile> earlier = feed.At(*listed->sameAs);
            totals.sameFiles.push_back({name, earlier ? earlier->name : std::string()});
        }
        if (tally.splitLinks(i)) {
            totals.splitLinks.push_back(name);
        }
        if (tally.hasHits(i) && namesWithHits) {
            // With -0 a name is written as it is and ends in a zero byte, as grep -Z does.
            std::string line =
                options.nulNames ? name : engine::EscapedName(name, engine::NameBytes::kText);
            if (options.countPerFile) {
                line += options.nulNames ? '\0' : '\t';
                line += std::to_string(tally.hits(i)) + '\n';
            } else {
                line += options.nulNames ? '\0' : '\n';
            }
            out.Write(Stream::kOut, line);
        }
    }
    if (options.json && (!options.quiet || options.stats)) {
        out.Write(Stream::kOut, SummaryJson(totals));
    }
    out.Flush();
    // A find whose reader has gone (a pipe into head) ends there without a word, as its peers
    // do; its status tells of the hits so far.
    const bool quietEnd = out.readerGone() && mode != PassMode::kReplace;
    if (!quietEnd) {
        if (!options.quiet) {
            for (const Totals::SameFile& same : totals.sameFiles) {
                out.Error(SameFileNote(same));
            }
        }
        // A run cut short by Ctrl+C always says how far it got.
        if (options.stats || StoppedBySignal()) {
            out.Write(Stream::kErr, ClosingLine(totals));
        }
        out.Flush();
    }

    if (StoppedBySignal()) {
        return kExitStopped;
    }
    if (failed || out.failed()) {
        return kExitError;
    }
    return totals.hits > 0 ? kExitHits : kExitNoHits;
}

}  // namespace zentrask::cli
