// The command line of zentrask-batch, parsed with CLI11.
#include "cli/options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "cli/exit_status.h"

namespace zentrask::cli {
namespace {

// The notes of find, replace and run.
constexpr const char* kSearchFooter = R"(
FIND and REPLACE are byte notation: %0D is a carriage return, %0D%0A a CR LF pair, %25 a
percent sign; a text whose first "<" stands three characters before its first ">" is read
as angle codes ("<0D> <0A>") unless --no-angle-codes is given.
Letters match exactly, as in grep, rg and sed; with -i the letters typed in FIND match in
either case (a-z and A-Z only), while a FIND holding any percent or angle code matches
exactly, so that the bytes of a binary file are never folded.
Where our letters differ from grep and rg: -c is --match-case (grep -c and rg -c count:
see --count), -s is --subdirs (grep -s hides errors, rg -s matches case), -n is --dry-run
(grep -n and rg -n number lines). -r and --recursive are -s; there is no -R.
SPEC is a folder, a pattern such as "dir/*.txt", or a single file; a name that exists as
written is that one alone (letter case is folded only where nothing has the exact name).
Hidden names (beginning with ".") are left out of walks unless --hidden is given, as in rg; a
hidden file named as SPEC is searched. A SPEC that lists no file says so on standard error: a
path that does not exist is an error (status 2), a pattern that matches nothing ends with
status 1. SPEC takes one pattern: ";" separates nothing and "**" is no syntax of it; -g takes
rg's globs (those of .gitignore files) over the paths relative to the listed folder: "*.txt"
matches a name at any depth, "sub/*.txt" and "/a.txt" from the listed folder, "**/" any
folders, "{c,h}" either text, "dir/" folders only, "!GLOB" leaves out; letters match exactly.
When any -g takes files in, the others are left out; folders are entered unless a "!" glob
matches them; the last -g that matches a path decides. A file named as SPEC is always taken.
Walks leave symbolic links out unless -L is given, as in rg; with -L each folder is entered
once, so a link back up the tree ends. A link named as SPEC is edited through: its target is
rewritten and the link stays a link.
A file under two names (through symbolic links) is worked on once, under its first name; the
run's own script and log are left out, and with --backup so is each NAME+SUFFIX whose NAME is
in the run (a second run overwrites the first run's backups, as sed -i.bak does).

--files-from LIST takes the names from LIST (- for standard input) in place of SPEC, one a line
or, with -0, each ended by a zero byte (find -print0, rg -l0); each is a file, taken as given
from the current folder; one that is missing or a folder is an error for that name (status 2
at the end, the others are still worked on), and a name listed twice is worked on once.

Standard output: one line per hit, NAME<TAB>POSITION (1-based, at least 9 digits), NAME
relative to the listed folder (--paths: SPEC's folder as typed and the name, a path from the
current folder; --files-from: the name as listed). With -0, NAME is written as it is and a
zero byte takes the place of its TAB (with -l it follows NAME), as grep -Z and rg -0 do.
Elsewhere, in NAME and in the paths of error and log lines, a backslash is
written \\, TAB, LF and CR \t, \n and \r, and other control bytes, bytes that are not UTF-8
and C1 controls \xNN (log lines: only in a path that holds a CR or LF). With --json, "file" is
the name (bytes that are not UTF-8 as U+FFFD) and "file_bytes" the name escaped in the same
way, every byte from 0x80 on as \xNN; each hit has "offset" (0-based), "length" and the
matched bytes as "matched_hex", and in a replace the bytes written as "replacement_hex". --count prints NAME<TAB>HITS and -l NAME alone, once
a file, in place of the hit lines. Standard error: errors, one per line, and with --stats (or
after Ctrl+C) a closing count; the JSON summary always has the counts. The progress bar appears after a
quarter of a second, fits the terminal's width and shows the time left once the walk has ended;
it writes no escape codes when TERM is dumb.
Exit status: 0 at least one hit, 1 no hit, 2 an error (some file could not be opened, read or
rewritten, or some folder could not be read; the others are still processed), 130 stopped by
Ctrl+C (every file holds either its old or its new bytes).)";

// The notes of undo.
constexpr const char* kUndoFooter = R"(
Each file that holds exactly what the run wrote (its SHA-256 in the journal) gets its old
version back through a new file renamed over it, keeping owner, permissions and attributes; a
file that holds its old version already is done. Standard output: "restored NAME" for each
file restored, or a line saying that there was nothing to undo. Standard error: each file left
alone (changed since the run, or gone) with the reason.
Exit status: 0 every file holds its old version, 2 some file was left alone or an error.)";

// The notes of replace and run on --diff.
constexpr const char* kDiffFooter = R"(

--diff (with -n, or in a real run) shows two rows per hit in place of its hit line:
NAME<TAB>POSITION<TAB>old<TAB>BEFORE<TAB>BYTES<TAB>AFTER and the same with new, BYTES being the
matched bytes (new: the bytes written for them) and BEFORE and AFTER up to 8 bytes around
them, each in the log's display cells ("  A  ", "<0D> "); each pair shows its own hit's change.
Then, for a file that looks like text (no zero byte in its first 1000 bytes), the unified diff
of its changed lines as diff -u and git print it: "--- a/NAME", "+++ b/NAME", hunks
"@@ -a,b +c,d @@" with 3 lines of context, lines split after each LF (a CR stays in its line)
and written as the file has them, cut after 50 lines of context and change (--diff-lines N)
with "[diff cut after 50 lines: M more left out]". A file that looks binary gets "Binary files
a/NAME and b/NAME differ", and one with a line longer than 16 MiB a note on standard error.
With several entries or -e pairs, each pass shows its own changes (in a dry run every pass
starts from the files as they are). With --json, --diff adds an object {"type":"diff", file,
file_bytes, binary, hunks, lines_left_out} after each file's hits.)";

// The notes of dump and wmf, which take no FIND.
constexpr const char* kFileFooter = R"(
Exit status: 0 done, 2 an error (FILE could not be read, or OUT could not be written).)";

// An empty SUFFIX would name the file itself, and an empty FILE nothing at all: both are
// refused rather than taken for "none".
CLI::Validator NotEmpty(const char* what) {
    // CLI11 takes an empty result from a validator as success and any other text as the error
    // message. The lambda copies only the pointer what, so the text must live as long as the
    // parser does; the callers here pass string literals.
    return CLI::Validator(
        [what](const std::string& value) {
            return value.empty() ? std::string(what) + " must not be empty" : std::string();
        },
        "", "NOT EMPTY");
}

/// The options that find, replace and run share.
void AddSearchOptions(CLI::App& command, BatchOptions& options, bool rewrites) {
    // CLI11 keeps references to the bound fields and writes them while it parses, so options must
    // outlive command. The names in one string share one option object: -s, -r and the two long
    // forms set the same field.
    command.add_flag("-s,-r,--subdirs,--recursive", options.includeSubdirs,
                     "Include subdirectories");
    command.add_flag("--hidden", options.hidden,
                     "Take in hidden files and folders (names beginning with \".\") in walks, "
                     "as rg --hidden does; a hidden file named as SPEC is always searched");
    command.add_flag("-L,--follow", options.followLinks,
                     "Follow symbolic links in walks, to files and folders, as rg -L does (each "
                     "folder is entered once, so a loop ends)");
    // Both are read after parsing, in the order given: the later one holds.
    command.add_flag_callback(
        "-i,--ignore-case", [] {},
        "Take typed letters a-z and A-Z as the same (never bytes given as codes)");
    // The callback is empty, as for -i, because giving the flag is enough to put it in
    // parse_order, which ParseCommandLine goes through afterwards. "-i -c" sets matchCase to false
    // and then to true; "-c -i" leaves it false.
    command.add_flag_callback(
        "-c,--match-case", [] {}, "Compare letters exactly (the default)");
    // A callback rather than a bound flag, since the option switches a field off: a plain flag
    // would store true when given.
    command.add_flag_callback(
        "--no-angle-codes", [&options] { options.angleCodes = false; },
        "Read FIND and REPLACE as percent codes only");
    command.add_flag("--wildcards", options.wildcards,
                     "Byte wildcards: %?? (or <?\?>) matches any byte, %4? and %?F a byte with "
                     "that half; in REPLACE each writes the byte its match in FIND had (a run "
                     "takes this per entry from the script's [Wildcards] section)");
    // find passes false here, so -n, --backup, --journal and the others below do not exist for it:
    // giving one to find is a parse error rather than an option silently without effect.
    if (rewrites) {
        command.add_flag("-n,--dry-run", options.dryRun, "Report the hits, write nothing");
        command.add_flag("--keep-mtime", options.keepMtime,
                         "A rewritten file keeps its modification time (make and rsync's quick "
                         "check then miss the change)");
        command.add_flag("--diff", options.diff,
                         "In place of the hit lines, each hit's old and new bytes and each text "
                         "file's unified diff (see below)");
        // Giving this option also turns on --diff, which ParseCommandLine does from the parse
        // order: the number alone would not show whether it was typed or is the default. 0 is
        // accepted. The empty description keeps CLI11 from adding the validator's own text to the
        // help line.
        command
            .add_option("--diff-lines", options.diffLines,
                        "Cut each file's unified diff after N lines (default 50; implies --diff)")
            ->type_name("N")
            ->check(CLI::NonNegativeNumber.description(""));
        command
            .add_option("--backup", options.backupSuffix,
                        "Keep each rewritten file's old bytes as NAME+SUFFIX beside it")
            ->type_name("SUFFIX")
            ->check(NotEmpty("SUFFIX"));
        command
            .add_option("--journal", options.journalPath,
                        "Record every rewrite in FILE, a new file (mode 0600), so that "
                        "\"zentrask-batch undo FILE\" can put the old versions back (not with "
                        "-n, which rewrites nothing)")
            ->type_name("FILE")
            ->check(NotEmpty("FILE"));
    }
    // An option bound to a vector would by default go on taking the words after its first value,
    // so "--exclude *.bak dir text" would swallow SPEC and FIND. With allow_extra_args(false) each
    // --exclude takes one word, and repeated ones add to the list.
    command
        .add_option("--exclude", options.excludes,
                    "Leave out files and folders whose name or relative path matches GLOB "
                    "(repeatable)")
        ->type_name("GLOB")
        ->allow_extra_args(false);
    // One word for each -g, for the same reason as --exclude. The vector keeps the order of the
    // command line, which must not be lost, since the last glob that matches a path decides.
    command
        .add_option("-g,--glob", options.globs,
                    "Work on the files whose relative path matches GLOB, and with !GLOB leave "
                    "out what matches, as rg -g does (repeatable; the last glob that matches "
                    "decides)")
        ->type_name("GLOB")
        ->allow_extra_args(false);
    // ParseCommandLine tells a list run from a SPEC run by whether this field is empty, so an
    // empty LIST has to be refused here; otherwise the run would be taken for one with SPEC.
    command
        .add_option("--files-from", options.filesFrom,
                    "Work on the files named in LIST (- for standard input), one a line or, "
                    "with -0, each ended by a zero byte; SPEC is then left out")
        ->type_name("LIST")
        ->check(NotEmpty("LIST"));
    command.add_flag("-0,--null", options.nulNames,
                     "Names end in a zero byte: in the --files-from list, and in the output, "
                     "where each name is written as it is, a zero byte in place of its TAB (-l: "
                     "after it), as grep -Z and rg -0 do");
    command.add_flag("--paths", options.paths,
                     "Name the files by their path from the current folder (SPEC's folder as "
                     "typed, then the name) rather than relative to the listed folder");
    command.add_option("--log", options.logPath, "Append the log lines of finds and replaces")
        ->type_name("FILE")
        ->check(NotEmpty("FILE"));
    command.add_flag("--skip-binary", options.skipBinary,
                     "Leave out files that look binary (a zero byte in the first 1000 bytes), as "
                     "dos2unix does");
    // --json, --count and -l are plain flags here, and so is -q; which of them may stand together
    // is checked at the end of ParseCommandLine, once all are known.
    command.add_flag("--json", options.json,
                     "One JSON object per hit, then a summary object, on standard output");
    command.add_flag("-q,--quiet", options.quiet,
                     "Print nothing but errors; find stops at its first hit, as grep -q does");
    command.add_flag("--stats", options.stats,
                     "End with the count of hits and files on standard error (with -q too)");
    command.add_flag("--count", options.countPerFile,
                     "Print NAME<TAB>HITS for each file with hits in place of the hit lines");
    command.add_flag("-l,--files-with-hits", options.filesWithHits,
                     "Print only the names of the files with hits");
    // This flag and --no-progress write the same field; when neither is given, the default that
    // BatchOptions sets stays in place.
    command.add_flag_callback(
        "--progress", [&options] { options.progress = ProgressMode::kOn; },
        "Draw the progress bar on standard error even when it is no terminal");
    command.add_flag_callback(
        "--no-progress", [&options] { options.progress = ProgressMode::kOff; },
        "Never draw the progress bar");
    // 0 and 4097 are refused while parsing, so the default of one per processor is had by leaving
    // the option out, not by giving 0.
    command
        .add_option("-j,--jobs", options.jobs,
                    "Work on N files at once, and on a large file with N threads, 1 to 4096 "
                    "(default: one per processor)")
        ->type_name("N")
        ->check(CLI::Range(1u, 4096u).description(""));
}

// The number of one-character edits (a swap of two neighbours counting as one) that turn a
// into b.
size_t EditDistance(const std::string& a, const std::string& b) {
    // d[i][j] is the number of edits that turn the first i characters of a into the first j of b,
    // hence one row and one column more than the texts have characters. Each cell is worked out
    // from cells above and to the left, and the last one is the answer. "fnid" to "find" gives 1:
    // the f is kept, the swap of n and i costs 1, and the d is kept.
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) {
        // Turning i characters into an empty text takes i deletions.
        d[i][0] = i;
    }
    for (size_t j = 0; j <= b.size(); ++j) {
        // Building j characters from an empty text takes j insertions.
        d[0][j] = j;
    }
    for (size_t i = 1; i <= a.size(); ++i) {
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            // The three ways to reach this cell: delete a's character, insert b's, or go on from
            // both shorter texts, which is free when the two characters are equal and costs one
            // replacement when they are not.
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // A swap of neighbours goes back two characters in both texts and costs 1 where two
            // replacements would cost 2. The tests on i and j come first because they keep the
            // indexes i - 2 and j - 2 from wrapping below zero.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
}

// The candidate nearest to word, when it is near enough to be what was meant; else "".
std::string Nearest(const std::string& word, const std::vector<std::string>& candidates) {
    std::string best;
    // The start value is one more than the largest distance accepted, so that the strict
    // comparison below lets the limit itself through. The limit is 2 for words of up to 8
    // characters and a third of the length beyond: a word of 13 characters may be 4 edits away.
    size_t bestDistance = std::max<size_t>(2, word.size() / 3) + 1;
    for (const std::string& candidate : candidates) {
        const size_t distance = EditDistance(word, candidate);
        // On a tie the earlier candidate stays, so the order in which the options and commands
        // were registered decides.
        if (distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

// A message for the first word of argv that names no subcommand or option, with the nearest
// valid one; "" when every word is known (the parser's own message then says what is wrong).
std::string UnknownWordHint(const CLI::App& app, int argc, const char* const* argv) {
    // Without a first word, or with an option in its place, there is no command whose options
    // could be looked up, so the parser's message is used. An empty first argument goes on and is
    // reported as an unknown command.
    if (argc < 2 || argv[1][0] == '-') {
        return std::string();
    }
    const std::string first = argv[1];
    std::vector<std::string> commands;
    const CLI::App* command = nullptr;
    // The empty filter makes CLI11 return all registered subcommands; the call without an argument
    // would give those found in the parse, which has just failed. The names are gathered in the
    // same pass for the guess below.
    for (const CLI::App* sub : app.get_subcommands({})) {
        commands.push_back(sub->get_name());
        if (sub->get_name() == first) {
            command = sub;
        }
    }
    if (command == nullptr) {
        // "repalce" is one swap from "replace" and so gets the guess; a word too far from all the
        // commands is reported without one.
        const std::string near = Nearest(first, commands);
        return "unknown command '" + first + "'" +
               (near.empty() ? std::string() : "; did you mean '" + near + "'?");
    }
    std::vector<std::string> names;
    for (const CLI::Option* option : command->get_options()) {
        // CLI11 keeps the names without their dashes, so these are put back to compare with the
        // words as typed. Positionals such as SPEC have neither long nor short names and add
        // nothing.
        for (const std::string& name : option->get_lnames()) {
            names.push_back("--" + name);
        }
        for (const std::string& name : option->get_snames()) {
            names.push_back("-" + name);
        }
    }
    // Starts after the program and the command. The loop does not know which words are values of
    // an option, so any word that begins with a dash is looked up as an option name.
    for (int i = 2; i < argc; ++i) {
        const std::string word = argv[i];
        // What follows "--" is positional however it begins, so nothing after it can be an unknown
        // option.
        if (word == "--") {
            break;
        }
        // A single "-" is a value (standard input for --files-from), not an option, and words
        // without a dash are texts or paths.
        if (word.size() < 2 || word[0] != '-') {
            continue;
        }
        // Cuts a value given with an equals sign: "--jobs=4" is looked up as "--jobs". Without
        // one, find returns npos and the whole word is kept.
        const std::string name = word.substr(0, word.find('='));
        const bool known = std::find(names.begin(), names.end(), name) != names.end();
        // A cluster of short flags such as -si is made of known letters.
        bool cluster = name[1] != '-' && name.size() > 2;
        for (size_t k = 1; cluster && k < name.size(); ++k) {
            cluster =
                std::find(names.begin(), names.end(), std::string("-") + name[k]) != names.end();
        }
        if (known || cluster) {
            continue;
        }
        // Every short option is one edit from every other: only long ones are guessed at.
        const std::string near = name[1] == '-' ? Nearest(name, names) : std::string();
        std::string hint = "unknown option '" + name + "'";
        if (!near.empty()) {
            hint += "; did you mean '" + near + "'?";
        }
        // dump, wmf and undo take no FIND or REPLACE, so advice on a text that begins with a dash
        // would mislead there.
        if (command->get_name() != "dump" && command->get_name() != "wmf" &&
            command->get_name() != "undo") {
            // A guess has already ended the sentence with a question mark; without one, the full
            // stop is still needed before the advice.
            hint += near.empty() ? "." : "";
            hint +=
                " A FIND or REPLACE that begins with \"-\" goes after \"--\" (find -- SPEC "
                "-x) or is written with %2D for the \"-\".";
        }
        return hint;
    }
    // The empty text tells ParseCommandLine to let CLI11 print its own message, for instance for a
    // value out of range.
    return std::string();
}

}  // namespace

// CLI11 fills one BatchOptions, then the checks that depend on several options or on the number of
// texts are made by hand. When options is empty in the result, the program has nothing more to do:
// help, version or the error has been printed, and main returns exitStatus.
ParsedCommandLine ParseCommandLine(int argc, const char* const* argv) {
    // Declared before app, whose options and callbacks refer to it, so that it is destroyed after
    // them. The subcommands bind the same fields, which does not clash because one subcommand is
    // parsed in a run.
    BatchOptions options;
    CLI::App app{R"(Finds and replaces bytes in files, runs replacement scripts, and dumps files.

  zentrask-batch find    [options] SPEC FIND
  zentrask-batch replace [options] SPEC FIND REPLACE
  zentrask-batch replace [options] -e FIND REPLACE [-e FIND REPLACE ...] SPEC
  zentrask-batch run     [options] SCRIPT.ini SPEC
  zentrask-batch find|replace|run [options] --files-from LIST ...   (no SPEC: LIST names the files)
  zentrask-batch dump    [--size 2|4] [--columns N] FILE [OUT]
  zentrask-batch wmf     FILE
  zentrask-batch undo    JOURNAL

"zentrask-batch COMMAND --help" names the options of each command.)",
                 "zentrask-batch"};
    app.set_version_flag("-V,--version", std::string("zentrask-batch ") + ZENTRASK_VERSION);
    // Exactly one subcommand must be given; the choice of options.command at the end relies on it.
    app.require_subcommand(1);
    app.footer(std::string(kSearchFooter) + " dump and wmf: 0 done, 2 an error.");

    CLI::App* find = app.add_subcommand("find", "List every hit of FIND in the files of SPEC");
    find->footer(kSearchFooter);
    AddSearchOptions(*find, options, false);
    // SPEC and FIND are not marked as required, since --files-from takes the place of SPEC. The
    // option pointers are kept so that the checks after parsing can ask how many texts were given.
    CLI::Option* findSpec = find->add_option("SPEC", options.spec, "Folder, pattern or file");
    CLI::Option* findFind = find->add_option("FIND", options.findText, "The bytes to find");

    CLI::App* replace =
        app.add_subcommand("replace", "Replace every hit of FIND by REPLACE in the files of SPEC");
    replace->footer(std::string(kSearchFooter) + kDiffFooter);
    AddSearchOptions(*replace, options, true);
    // Each -e takes exactly two words and leaves the next one for SPEC. TakeAll keeps the words of
    // every -e in one flat list: "-e a b -e c d" gives a, b, c, d.
    replace
        ->add_option("-e", options.pairs,
                     "A pair to replace (repeatable): each pair is a pass over the files in "
                     "turn, as the entries of a script are; SPEC alone follows")
        ->type_name("FIND REPLACE")
        ->expected(2)
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    // Positionals are filled in the order they are added: SPEC, then FIND, then REPLACE. With
    // fewer texts the last ones stay empty, which the checks and the shift for --files-from below
    // depend on.
    CLI::Option* replaceSpec = replace->add_option("SPEC", options.spec, "Folder, pattern or file");
    CLI::Option* replaceFind = replace->add_option("FIND", options.findText, "The bytes to find");
    CLI::Option* replaceWith =
        replace->add_option("REPLACE", options.replaceText, "The bytes to write instead");

    CLI::App* run = app.add_subcommand(
        "run", "Run every entry of an INI replacement script over the files of SPEC, in order");
    run->footer(std::string(kSearchFooter) + kDiffFooter);
    AddSearchOptions(*run, options, true);
    run->add_flag("--find-only", options.findOnly, "Find the entries' texts, replace nothing");
    // SCRIPT comes before SPEC and is required, so the first text is the script with or without
    // --files-from, and run needs no shifting of its texts.
    run->add_option("SCRIPT", options.scriptPath, "The replacement script (.ini)")->required();
    CLI::Option* runSpec = run->add_option("SPEC", options.spec, "Folder, pattern or file");

    CLI::App* dump =
        app.add_subcommand("dump", "Write FILE as a tab-separated table of signed integers");
    dump->footer(kFileFooter);
    dump->add_option("--size", options.integerSize, "Bytes per integer")
        ->check(CLI::IsMember({2, 4}))
        ->default_val(4);
    dump->add_option("--columns", options.columns, "Integers per line")
        ->check(CLI::Range(1, 32767))
        ->default_val(1);
    dump->add_option("FILE", options.inputPath, "The file to dump")->required();
    dump->add_option("OUT", options.outputPath, "The table (default: standard output)");

    CLI::App* wmf = app.add_subcommand("wmf", "List the metafile records of FILE");
    wmf->footer(kFileFooter);
    wmf->add_option("FILE", options.inputPath, "The Windows Metafile")->required();

    CLI::App* undo = app.add_subcommand(
        "undo", "Put back the old versions of the files a replace --journal run rewrote");
    undo->footer(kUndoFooter);
    // The journal goes into inputPath, the field that dump and wmf use for their FILE.
    undo->add_option("JOURNAL", options.inputPath, "The journal of the run")->required();

    // CLI11 reports help and version requests as exceptions derived from ParseError, so they must
    // be caught before it; otherwise --help would end as an error. For them app.exit prints the
    // text and gives the status of success.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return {std::nullopt, app.exit(e)};
    } catch (const CLI::CallForAllHelp& e) {
        return {std::nullopt, app.exit(e)};
    } catch (const CLI::CallForVersion& e) {
        return {std::nullopt, app.exit(e)};
    } catch (const CLI::ParseError& e) {
        // The hint goes first because it names the wrong word and a likely right one. In both
        // cases the status is kExitError: the value that app.exit returns is dropped, since
        // CLI11's own error codes are not among the statuses this program documents.
        const std::string hint = UnknownWordHint(app, argc, argv);
        if (hint.empty()) {
            app.exit(e);
        } else {
            std::fputs(("zentrask-batch: " + hint + "\n").c_str(), stderr);
        }
        return {std::nullopt, kExitError};
    }

    for (CLI::App* search : {find, replace, run}) {
        if (search->parsed()) {
            // parse_order lists the options as they were given, so a later -i or -c overrides an
            // earlier one. The long name also finds the short form, as both belong to one option.
            // Subcommands that were not parsed are passed over.
            for (const CLI::Option* given : search->parse_order()) {
                if (given->check_lname("ignore-case")) {
                    options.matchCase = false;
                } else if (given->check_lname("match-case")) {
                    options.matchCase = true;
                } else if (given->check_lname("diff-lines")) {
                    options.diff = true;
                }
            }
        }
    }
    const bool fromList = !options.filesFrom.empty();
    // Stays null while the command line holds together; the branches below set at most one message
    // for the whole run, printed in one place after them.
    const char* wrong = nullptr;
    // Tested before the texts are counted, so that a walk option given together with a list is
    // named as the cause rather than a missing or surplus text.
    if (fromList && (options.includeSubdirs || options.hidden || options.followLinks ||
                     !options.globs.empty() || !options.excludes.empty())) {
        wrong =
            "--files-from names the files itself: -s, --hidden, -L, -g and --exclude choose "
            "the files of a walk";
    } else if (find->parsed() && fromList) {
        // Without SPEC the one text given lands where SPEC would.
        if (findFind->count() > 0) {
            wrong = "with --files-from, SPEC is left out: FIND alone follows the options";
        } else if (findSpec->count() == 0) {
            wrong = "FIND is required";
        }
        // For "find --files-from LIST abc" the parser has put abc in spec; this moves it to
        // findText and leaves spec empty.
        options.findText = std::exchange(options.spec, std::string());
    } else if (find->parsed()) {
        // count() tells a text given as "" from one left out, which the strings themselves cannot.
        wrong = findSpec->count() == 0   ? "SPEC is required"
                : findFind->count() == 0 ? "FIND is required"
                                         : nullptr;
    } else if (replace->parsed()) {
        // As the texts fill from the front, their number alone shows which are missing. Expected
        // are 3 for SPEC FIND REPLACE, 1 with -e, 2 with --files-from and 0 with both.
        const size_t given = replaceSpec->count() + replaceFind->count() + replaceWith->count();
        // The texts given fill SPEC, FIND and REPLACE in that order; the ones expected are
        // FIND and REPLACE or neither (with -e), after SPEC unless the list names the files.
        const size_t expected = (fromList ? 0 : 1) + (options.pairs.empty() ? 2 : 0);
        // The list holds FIND and REPLACE by turns, so an odd length means half a pair.
        if (options.pairs.size() % 2 != 0) {
            wrong = "-e takes two texts: FIND and REPLACE";
        } else if (given == 0 && !fromList) {
            wrong = "SPEC is required";
        } else if (given > expected) {
            // The parser takes at most three texts, so a plain replace cannot have too many; the
            // last message is therefore reached with --files-from and no -e.
            wrong = !options.pairs.empty()
                        ? (fromList ? "with -e and --files-from, nothing follows the options"
                                    : "with -e, SPEC alone follows the options (FIND and "
                                      "REPLACE go in each -e)")
                        : "with --files-from, SPEC is left out: FIND and REPLACE follow the "
                          "options";
        } else if (given < expected) {
            // With 3 expected, one text given lacks FIND (1 + 1 < 3) and two lack REPLACE. With a
            // list 2 are expected: none given lacks FIND, one lacks REPLACE.
            wrong = given + 1 < expected ? "FIND is required" : "REPLACE is required";
        }
        if (fromList && options.pairs.empty()) {
            // For "replace --files-from LIST a b" the parser has put a in spec and b in findText;
            // each moves one field on. REPLACE has to be taken first: filling findText before that
            // would lose b.
            options.replaceText = std::exchange(options.findText, std::string());
            options.findText = std::exchange(options.spec, std::string());
        }
    } else if (run->parsed()) {
        // The parser has already insisted on SCRIPT, so SPEC is what is left to check.
        if (fromList && runSpec->count() > 0) {
            wrong = "with --files-from, SPEC is left out: SCRIPT alone follows the options";
        } else if (!fromList && runSpec->count() == 0) {
            wrong = "SPEC is required";
        }
    }
    if (wrong != nullptr) {
        std::fprintf(stderr, "zentrask-batch: %s\nRun with --help for more information.\n", wrong);
        return {std::nullopt, kExitError};
    }
    // Each of these replaces the hit lines: two of them would leave the output unreadable.
    const int listings =
        (options.json ? 1 : 0) + (options.countPerFile ? 1 : 0) + (options.filesWithHits ? 1 : 0);
    if (listings > 1) {
        std::fputs("zentrask-batch: --json, --count and --files-with-hits exclude each other\n",
                   stderr);
        return {std::nullopt, kExitError};
    }
    if (options.diff &&
        (options.quiet || options.countPerFile || options.filesWithHits || options.findOnly)) {
        std::fputs(
            "zentrask-batch: --diff shows the changes in place of the hit lines: it does not go "
            "with -q, --count, --files-with-hits or --find-only\n",
            stderr);
        return {std::nullopt, kExitError};
    }
    if (find->parsed()) {
        options.command = Command::kFind;
    } else if (replace->parsed()) {
        options.command = Command::kReplace;
    } else if (run->parsed()) {
        options.command = Command::kRun;
    } else if (dump->parsed()) {
        options.command = Command::kDump;
    } else if (undo->parsed()) {
        options.command = Command::kUndo;
    } else {
        // One subcommand is certain to have been parsed, so wmf is what remains.
        options.command = Command::kWmf;
    }
    // The parser still refers to options but no longer uses it, so it can be moved out. The status
    // is a filler here: main reads it when there are no options.
    return {std::move(options), kExitHits};
}

}  // namespace zentrask::cli
