// The fast engine against the window-by-window model, on thousands of generated runs: the
// same calls to the window in the same order, the same log and the same rewritten files.
#include <gtest/gtest.h>

#include <random>

#include "core/app_state.h"
#include "engine/find_in_files.h"
#include "recorder.h"
#include "reference_engine.h"
#include "support/temp_dir.h"

namespace zentrask::testing {
namespace {

// One generated case, handed unchanged to both RunModel and RunEngine. Each side copies the
// answers into its own Recorder, so using them up on one side does not shift the other.
struct GeneratedRun {
    ReferenceRun run;
    std::vector<ReferenceFile> files;
    std::deque<core::Answer> answers;
    int cancelAtEvents = -1;
};

// What a run leaves behind, in one shape for both sides, so that ExpectSame can compare field by
// field without knowing which side filled it.
struct Outcome {
    std::vector<std::string> transcript;
    std::string log;
    std::vector<std::string> files;
    bool cancelRequested = false;
    int64_t lengthDelta = 0;
    int64_t hits = 0;
};

// Writes bytes as find text typed in percent codes, two upper-case hex digits to a byte: "A\n"
// gives "%41%0A". Bytes that cannot be typed, or that would be read as markup, get through this
// way.
std::string PercentCoded(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (char c : bytes) {
        // The cast matters where char is signed: byte 0xE9 would be negative, and shifting it
        // would index in front of kHex.
        const auto b = static_cast<unsigned char>(c);
        text += '%';
        text += kHex[b >> 4];
        text += kHex[b & 15];
    }
    return text;
}

// The same bytes in angle codes with one blank between neighbours: "A\n" gives "<41> <0A>".
std::string AngleCoded(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (!text.empty())
            text += ' ';
        text += '<';
        text += kHex[b >> 4];
        text += kHex[b & 15];
        text += '>';
    }
    return text;
}

// Source of the random choices behind a case. The numbers come in one sequence, so a draw added,
// removed or moved changes what follows it, and the same seed then stands for another case.
class Generator {
  public:
    explicit Generator(uint32_t seed) : m_random(seed) {}

    // Gives 0 to n - 1, so n must be above zero. The modulo is slightly uneven, which does no harm
    // here, and unlike std::uniform_int_distribution its mapping does not vary between standard
    // libraries.
    int Below(int n) { return static_cast<int>(m_random() % static_cast<uint32_t>(n)); }
    // Below(100) gives 0 to 99, so Chance(70) is true for 70 of the 100 values. A number is drawn
    // whatever the outcome.
    bool Chance(int percent) { return Below(100) < percent; }

    // An empty alphabet stands for the full byte range, zero bytes and bytes above 127 included.
    std::string Bytes(size_t length, std::string_view alphabet) {
        std::string bytes(length, '\0');
        for (char& c : bytes)
            c = alphabet.empty() ? static_cast<char>(Below(256))
                                 : alphabet[Below(int(alphabet.size()))];
        return bytes;
    }

    std::string Alphabet() {
        // Few letters make chance hits and overlapping hits common; with "a" alone a find text
        // fits at each offset that leaves room for it. The second entry mixes letter case with
        // line ends.
        static const std::string_view kAlphabets[] = {"ab", "aAbB\r\n", "", "xyzXYZ ", "a"};
        return std::string(kAlphabets[Below(5)]);
    }

    // Start offsets that meet the window's edges: the 800-byte steps and the 1000-byte reach.
    int64_t Spot(int64_t length, int64_t n) {
        static constexpr int64_t kEdges[] = {0, 799, 800, 801, 999, 1000, 1001, 1599, 1600, 1601};
        int64_t at = 0;
        switch (Below(4)) {
            case 0:
                // Moves the start back by nothing, half of n - 1 or the whole of it. For n = 201
                // and edge 800 the starts are 800, 700 and 600, so the hit begins on the edge,
                // lies across it, or has its last byte on it.
                at = kEdges[Below(10)] - Below(3) * (n - 1) / 2;
                break;
            case 1:
                // The last start that still fits, or one or two bytes before it.
                at = length - n - Below(3);
                break;
            default:
                at = Below(static_cast<int>(std::max<int64_t>(1, length)));
        }
        // Callers cut out or overwrite n bytes here, so the end must stay inside the file: edge
        // 1601 in a 50-byte file with n = 5 becomes 45. A file shorter than n gives 0, and Make
        // checks the length before it uses the spot.
        return std::clamp<int64_t>(at, 0, std::max<int64_t>(0, length - n));
    }

    // Builds the files first and the settings after them, because the find text is taken from the
    // first file and then planted in the later ones as well.
    GeneratedRun Make(int caseIndex, const std::string& directory) {
        GeneratedRun g;
        // With windows of 1000 bytes every 800, a hit can start as late as offset 799 of its
        // window. 201 bytes from there end exactly at 1000, while 202 reach one byte past it,
        // hence both lengths.
        static constexpr int64_t kFindLengths[] = {1, 2, 3, 5, 201, 202, 1000, 1500};
        static constexpr int64_t kLengths[] = {0,   1,    2,    50,   799,  800,  801,
                                               999, 1000, 1001, 1599, 1600, 1601, 2500};
        const int64_t n = kFindLengths[Below(8)];
        const std::string alphabet = Alphabet();
        const int fileCount = 1 + Below(3);
        std::string find;
        for (int f = 0; f < fileCount; ++f) {
            int64_t length = Chance(70) ? kLengths[Below(14)] : Below(5000);
            // Long find texts need room for more than one position across several windows: n =
            // 1500 raises the length to between 3200 and 4099, unless it is longer already.
            if (n > 200 && Chance(70))
                length = std::max<int64_t>(length, n + 1700 + Below(900));
            std::string bytes = Bytes(static_cast<size_t>(length), alphabet);
            if (f == 0) {
                // Mostly cut from the file itself, which makes sure of a hit at this point.
                // Otherwise it is drawn on its own and may occur nowhere, so that runs without
                // hits are covered too.
                find =
                    static_cast<int64_t>(bytes.size()) >= n && Chance(70)
                        ? bytes.substr(static_cast<size_t>(Spot(length, n)), static_cast<size_t>(n))
                        : Bytes(static_cast<size_t>(n), alphabet);
            }
            // Plant copies where windows meet, at the start and at the end.
            for (int copies = Below(4); copies > 0 && length >= n; --copies)
                bytes.replace(static_cast<size_t>(Spot(length, n)), static_cast<size_t>(n), find);
            // Comes after the planting, so that a planted copy can differ from the find text in
            // case alone and count as a hit only when case is ignored.
            if (!Chance(30)) {
                // Mixed case: the same letters in the other case.
                for (char& c : bytes) {
                    // Flipping bit 0x20 swaps case for ASCII letters only ('a' 0x61 and 'A' 0x41),
                    // so line ends, blanks and other bytes must be kept out.
                    if (Chance(10) && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
                        c = static_cast<char>(c ^ 0x20);
                }
            }
            ReferenceFile file;
            // Built before the bytes are moved into the file, since the size of a moved-from
            // string cannot be relied on.
            file.line = "f" + std::to_string(f) + ".bin\t" + std::to_string(bytes.size());
            file.bytes = std::move(bytes);
            // Selected files narrow a run to themselves, so a mark is only of interest when there
            // is another file to leave out.
            file.selected = fileCount > 1 && Chance(30);
            g.files.push_back(std::move(file));
        }
        // True if the find text holds nothing but these letters. It can then be typed as it is,
        // and the case flips below cannot turn a character into something else.
        const bool plain = find.find_first_not_of("abABxyzXYZ") == std::string::npos;
        ReferenceRun& run = g.run;
        run.directory = directory;
        run.convertAngleCodes = Chance(80);
        if (plain && Chance(70)) {
            run.findText = find;
            // Typed in another case, the text still finds its hits when case is ignored and may
            // find none when it is matched; both sides must agree either way.
            if (Chance(50)) {
                for (char& c : run.findText) {
                    if (Chance(30))
                        c = static_cast<char>(c ^ 0x20);
                }
            }
        } else if (n <= 5 && Chance(30)) {
            run.findText = AngleCoded(find);
        } else {
            run.findText = PercentCoded(find);
        }
        run.matchCase = Chance(40);
        run.replaceMode = Chance(60);
        // The cases delete, shrink, keep the length, grow, and write coded bytes. For n = 5 the
        // first four write 0, 2, 5 and 11 bytes, so later offsets in the file move in both
        // directions or stay.
        switch (Below(5)) {
            case 0:
                run.replaceText = "";
                break;
            case 1:
                run.replaceText = Bytes(static_cast<size_t>(std::max<int64_t>(1, n / 2)), "qQ");
                break;
            case 2:
                run.replaceText = Bytes(static_cast<size_t>(n), "qQ");
                break;
            case 3:
                run.replaceText = Bytes(static_cast<size_t>(n * 2 + 1), "qQ");
                break;
            default:
                run.replaceText = PercentCoded(Bytes(static_cast<size_t>(1 + Below(4)), ""));
        }
        run.ask = Chance(40);
        run.logMask = Below(4);
        // About 60 Yes, 37 No and 3 Cancel in a hundred. A run that asks that often nearly always
        // meets a Cancel first: 400 answers without one come up about five times in a million.
        // They are drawn even when the run asks nothing, which keeps the number of draws fixed.
        for (int i = 0; i < 400; ++i) {
            const int pick = Below(100);
            g.answers.push_back(pick < 60   ? core::Answer::kYes
                                : pick < 97 ? core::Answer::kNo
                                            : core::Answer::kCancel);
        }
        if (Chance(5))
            g.cancelAtEvents = 1 + Below(10);
        (void)caseIndex;
        return g;
    }

  private:
    std::mt19937 m_random;
};

Outcome RunModel(const GeneratedRun& g) {
    Outcome out;
    // The model rewrites these bytes in memory, so it works on a copy; RunEngine needs the
    // untouched ones from the same case.
    std::vector<ReferenceFile> files = g.files;
    core::AppState state;
    Recorder recorder;
    recorder.answers = g.answers;
    recorder.cancelAtEvents = g.cancelAtEvents;
    ReferenceHooks hooks;
    // The hooks lead into the same Recorder type that RunEngine uses, so both transcripts have the
    // same form and can be compared entry by entry.
    hooks.record = [&](const std::string& e) { recorder.Record(e); };
    hooks.ask = [&](const std::string& t, const std::string& p) { return recorder.Ask(t, p); };
    hooks.events = [&] { return recorder.Events(); };
    const ReferenceResult result = RunReference(g.run, files, hooks);
    out.transcript = recorder.transcript;
    out.log = result.log;
    for (const ReferenceFile& f : files)
        out.files.push_back(f.bytes);
    out.cancelRequested = result.cancelRequested;
    out.lengthDelta = result.lengthDelta;
    out.hits = result.hits;
    return out;
}

// Writes the case's files into dir, runs the engine on them and reads the results back from disk.
// The case must have been made with this folder as its directory, since the paths shown come from
// there.
Outcome RunEngine(const GeneratedRun& g, const TempDir& dir, std::chrono::milliseconds interval) {
    Outcome out;
    core::AppState state;
    state.convertAngleCodes = g.run.convertAngleCodes;
    state.logMask = static_cast<int16_t>(g.run.logMask);
    state.logPath = dir.Join("log.txt");
    Recorder recorder;
    recorder.answers = g.answers;
    recorder.cancelAtEvents = g.cancelAtEvents;
    engine::RunInputs inputs;
    inputs.findText = g.run.findText;
    inputs.replaceMode = g.run.replaceMode;
    inputs.replaceText = g.run.replaceText;
    inputs.matchCase = g.run.matchCase;
    inputs.ask = g.run.ask;
    inputs.directory = g.run.directory;
    for (size_t i = 0; i < g.files.size(); ++i) {
        // The names must stay the ones Make put into the model's file lines, "f0.bin" and so on,
        // or the transcripts differ.
        dir.WriteFile("f" + std::to_string(i) + ".bin", g.files[i].bytes);
        inputs.files.push_back({"f" + std::to_string(i) + ".bin", "", g.files[i].selected});
    }
    recorder.files = &inputs.files;
    engine::Engine engine(state);
    engine.SetEventInterval(interval);
    const engine::RunSummary summary = engine.FindInFiles(inputs, recorder, recorder);
    out.hits = summary.hits;
    out.cancelRequested = summary.outcome == engine::RunSummary::Outcome::kCancelled;
    out.transcript = recorder.transcript;
    // A run that goes on for a while adds its progress to the hit counts it shows in passing;
    // the model knows no time.
    for (std::string& entry : out.transcript) {
        // Cuts "status:12   (...)" down to "status:12". Without the suffix find gives npos and the
        // entry stays whole. The file names under "status!:" do not match the prefix and are left
        // alone.
        if (entry.rfind("status:", 0) == 0)
            entry = entry.substr(0, entry.find("   ("));
    }
    out.log = ReadFileBytes(state.logPath);
    for (size_t i = 0; i < g.files.size(); ++i)
        out.files.push_back(ReadFileBytes(dir.Join("f" + std::to_string(i) + ".bin")));
    out.lengthDelta = summary.lengthDelta;
    return out;
}

// Without events after every hit, the hit counts shown in passing and the events calls
// depend on timing: keep the rest, and the last status before each new file and at the end.
std::vector<std::string> WithoutPassingCounts(const std::vector<std::string>& transcript) {
    std::vector<std::string> kept;
    for (size_t i = 0; i < transcript.size(); ++i) {
        const std::string& e = transcript[i];
        if (e == "events")
            continue;
        if (e.rfind("status:", 0) == 0) {
            size_t next = i + 1;
            // The prefix has no colon, so the search stops at a count ("status:") as well as at a
            // file name ("status!:").
            while (next < transcript.size() && transcript[next].rfind("status", 0) != 0)
                ++next;
            // A count is dropped when another count follows it. In "status:1", "status:2",
            // "status!:b" the first goes and the second stays, as a file name comes next. A count
            // also stays if the one after it is the transcript's last entry.
            if (next < transcript.size() && transcript[next].rfind("status:", 0) == 0 &&
                next + 1 < transcript.size())
                continue;
        }
        kept.push_back(e);
    }
    return kept;
}

void ExpectSame(const Outcome& model, const Outcome& fast, bool exactTranscript) {
    const auto a = exactTranscript ? model.transcript : WithoutPassingCounts(model.transcript);
    const auto b = exactTranscript ? fast.transcript : WithoutPassingCounts(fast.transcript);
    // Looks for the first difference and reports only that, since after one entry more or less the
    // rest no longer lines up. A transcript that ends early shows "(end)".
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    if (i < a.size() || i < b.size()) {
        ADD_FAILURE() << "transcripts differ at entry " << i << " of " << a.size() << "/"
                      << b.size() << "\nmodel: " << (i < a.size() ? a[i] : "(end)")
                      << "\nfast:  " << (i < b.size() ? b[i] : "(end)");
    }
    EXPECT_EQ(model.log, fast.log);
    // Must be an ASSERT: the loop below indexes both lists by the model's count.
    ASSERT_EQ(model.files.size(), fast.files.size());
    // Compared inside EXPECT_TRUE so that a failure names the file instead of printing contents
    // that can exceed a megabyte.
    for (size_t f = 0; f < model.files.size(); ++f)
        EXPECT_TRUE(model.files[f] == fast.files[f]) << "file " << f << " differs";
    EXPECT_EQ(model.cancelRequested, fast.cancelRequested);
    EXPECT_EQ(model.lengthDelta, fast.lengthDelta);
    EXPECT_EQ(model.hits, fast.hits);
}

std::string Describe(const GeneratedRun& g) {
    std::string d = "find " + std::to_string(g.run.findText.size()) + " typed chars, replace " +
                    std::to_string(g.run.replaceMode) + ", ask " + std::to_string(g.run.ask) +
                    ", case " + std::to_string(g.run.matchCase) + ", log " +
                    std::to_string(g.run.logMask) + ", files";
    // Sizes in list order, with an "s" behind a selected file: "800s 2500".
    for (const ReferenceFile& f : g.files)
        d += " " + std::to_string(f.bytes.size()) + (f.selected ? "s" : "");
    return d;
}

TEST(DifferentialTest, GeneratedRunsMatchTheWindowModel) {
    for (int c = 0; c < 3000; ++c) {
        TempDir dir;
        // The seed depends on the case number alone, so a failing case can be made again from the
        // number in its trace: case 2 has seed 15855.
        Generator generator(static_cast<uint32_t>(c) * 7919u + 17u);
        const GeneratedRun g = generator.Make(c, dir.path() + "/");
        SCOPED_TRACE("case " + std::to_string(c) + ": " + Describe(g));
        const Outcome model = RunModel(g);
        ExpectSame(model, RunEngine(g, dir, std::chrono::milliseconds(0)), true);
        // A failure inside ExpectSame does not end this loop, so it is left here; the first bad
        // case is enough.
        if (::testing::Test::HasFailure())
            return;
    }
}

TEST(DifferentialTest, ThrottledEventsChangeNothingButPassingCounts) {
    for (int c = 0; c < 600; ++c) {
        TempDir dir;
        Generator generator(static_cast<uint32_t>(c) * 104729u + 5u);
        GeneratedRun g = generator.Make(c, dir.path() + "/");
        // Such a cancel goes by the count of events calls, which depends on timing at this
        // interval, so the two sides would stop at different hits. A Cancel among the answers is
        // tied to a question and stays in.
        g.cancelAtEvents = -1;
        SCOPED_TRACE("case " + std::to_string(c) + ": " + Describe(g));
        ExpectSame(RunModel(g), RunEngine(g, dir, std::chrono::milliseconds(30)), false);
        if (::testing::Test::HasFailure())
            return;
    }
}

// Files larger than the engine's read blocks, with hits clustered wherever a block may end,
// many more than the results list takes.
enum class Quiet { kNo, kFind, kReplace };

GeneratedRun MakeLarge(Generator& generator, const std::string& directory, Quiet quiet) {
    static constexpr size_t kFindLengths[] = {1, 2, 12, 201, 1500};
    const size_t n = kFindLengths[generator.Below(5)];
    const std::string find = generator.Bytes(n, "abAB\n");
    // The filler shares no letter with the find text, so hits come only from what is planted
    // below.
    std::string bytes =
        generator.Bytes(600000 + static_cast<size_t>(generator.Below(600000)), "xyz");
    const int clusters = 1 + generator.Below(30);
    for (int c = 0; c < clusters; ++c) {
        // The first five centres are multiples of 262144. With 600000 bytes only the first two lie
        // inside the file; the bounds check below drops the copies that fall outside.
        const size_t centre = c < 5 ? static_cast<size_t>(c + 1) * 262144
                                    : static_cast<size_t>(generator.Below(int(bytes.size())));
        // Copies land from 2000 bytes before the centre to 1999 after it and may overwrite parts
        // of each other, which leaves fragments and overlapping hits as well as whole ones.
        for (int k = generator.Below(400); k > 0; --k) {
            const int64_t at = static_cast<int64_t>(centre) + generator.Below(4000) - 2000;
            if (at >= 0 && static_cast<size_t>(at) + n <= bytes.size())
                bytes.replace(static_cast<size_t>(at), n, find);
        }
    }
    GeneratedRun g;
    g.run.directory = directory;
    g.run.findText = PercentCoded(find);
    g.run.replaceMode = quiet == Quiet::kNo ? generator.Chance(60) : quiet == Quiet::kReplace;
    // From 0 to 2n + 1 bytes: for n = 12 up to 25, so the file may shrink, keep its length or
    // grow.
    g.run.replaceText = generator.Bytes(static_cast<size_t>(generator.Below(int(2 * n + 2))), "qQ");
    // Quiet: nothing asked or logged, so that the hits beyond the list's 1000 are only counted.
    g.run.ask = quiet == Quiet::kNo && generator.Chance(30);
    g.run.logMask = quiet == Quiet::kNo ? generator.Below(4) : 0;
    // No Cancel among them, so large runs go on to the end. At most 30 times 399, or 11970, copies
    // are planted, and 20000 answers leave room above that.
    for (int i = 0; i < 20000; ++i)
        g.answers.push_back(generator.Chance(70) ? core::Answer::kYes : core::Answer::kNo);
    ReferenceFile file;
    file.line = "f0.bin\t" + std::to_string(bytes.size());
    file.bytes = std::move(bytes);
    g.files.push_back(std::move(file));
    return g;
}

TEST(DifferentialTest, LargeFilesWithManyHitsMatchTheWindowModel) {
    for (int c = 0; c < 24; ++c) {
        TempDir dir;
        Generator generator(static_cast<uint32_t>(c) * 31337u + 3u);
        const GeneratedRun g = MakeLarge(generator, dir.path() + "/",
                                         c % 4 == 1   ? Quiet::kFind
                                         : c % 4 == 3 ? Quiet::kReplace
                                                      : Quiet::kNo);
        SCOPED_TRACE("case " + std::to_string(c) + ": " + Describe(g));
        const Outcome model = RunModel(g);
        // Even cases raise events after each hit and compare the full transcript; odd ones are
        // throttled and compare without passing counts. Both quiet kinds fall on odd numbers, so
        // they run throttled.
        ExpectSame(model, RunEngine(g, dir, std::chrono::milliseconds(c % 2 == 0 ? 0 : 30)),
                   c % 2 == 0);
        if (::testing::Test::HasFailure())
            return;
    }
}

}  // namespace
}  // namespace zentrask::testing
