// Following a file back through the records of a journal, and putting its old version back.
#include "journal/undo.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <map>
#include <thread>

#include "journal/journal_format.h"
#include "platform/files.h"
#include "platform/sha256.h"

namespace zentrask::journal {
namespace {

// Works out how far each file of a journal can be taken back, then takes it there. PlanUndo only
// reads: it digests each file and follows that digest through the records, which yields the steps.
// CarryOut runs those steps one by one; each streams the present version through StepWriter into a
// replacement and commits it only after the lengths and digests of both versions agree with the
// record. Steps are indices, so both calls need the same, unaltered vector of records.
constexpr size_t kBlock = size_t{1} << 20;
// Another run of the program may hold the file's lock for a while: wait this long for it.
constexpr int kLockAttempts = 250;
// 250 waits of 20 ms make about 5 seconds before a step gives up on the lock.
constexpr auto kLockPoll = std::chrono::milliseconds(20);

constexpr const char* kChanged = "it was changed after the run";
constexpr const char* kChangedMeanwhile = "it changed while it was being restored";

// Streams one version of a file into the other through the record's ranges, digesting both.
class StepWriter {
  public:
    StepWriter(const platform::File& file, platform::FileReplacement& replacement)
        : m_file(file), m_replacement(replacement), m_buffer(kBlock) {}

    // Passes count bytes of the file on unchanged (all that are left when count < 0); false
    // when the file ends first.
    Result<bool> Copy(int64_t count, bool keep) {
        while (count != 0) {
            // A negative count is never reduced, so it asks for full blocks until the file ends.
            const size_t wanted = count < 0 ? kBlock : std::min<size_t>(kBlock, count);
            auto read = m_file.ReadAt(m_read, m_buffer.data(), wanted);
            if (!read)
                return read.error();
            // At the end of the file a request for all the rest is complete, while one for a fixed
            // count has come up short.
            if (*read == 0)
                return count < 0;
            const std::string_view bytes(m_buffer.data(), *read);
            // Bytes that are dropped are digested too, because the record's newDigest covers the
            // whole file as the run left it.
            m_in.Update(bytes);
            m_read += static_cast<int64_t>(*read);
            if (keep) {
                if (auto written = Write(bytes); !written)
                    return written.error();
            }
            if (count > 0)
                count -= static_cast<int64_t>(*read);
        }
        return true;
    }

    Result<void> Write(std::string_view bytes) {
        m_out.Update(bytes);
        m_written += static_cast<int64_t>(bytes.size());
        return m_replacement.Write(bytes);
    }

    [[nodiscard]] int64_t read() const { return m_read; }
    [[nodiscard]] int64_t written() const { return m_written; }
    platform::Sha256Digest InDigest() { return m_in.Final(); }
    platform::Sha256Digest OutDigest() { return m_out.Final(); }

  private:
    const platform::File& m_file;
    platform::FileReplacement& m_replacement;
    std::vector<char> m_buffer;
    platform::Sha256 m_in;
    platform::Sha256 m_out;
    int64_t m_read = 0;
    int64_t m_written = 0;
};

Result<void> WaitForLock(const platform::File& file) {
    for (int attempt = 0;; ++attempt) {
        auto locked = file.TryLock();
        // A file system without such locks is restored unlocked, as a run rewrites it.
        if (!locked || *locked)
            return {};
        if (attempt == kLockAttempts)
            return Error{0, "another run of zentrask is rewriting it"};
        std::this_thread::sleep_for(kLockPoll);
    }
}

// Takes the file at path from the new version of record back to its old one.
Result<void> UndoStep(const std::string& path, const engine::Rewrite& record,
                      std::vector<std::string>& notes) {
    auto file = platform::File::Open(path, platform::File::Access::kRead);
    if (!file)
        return Error{file.error().code, "cannot be read: " + file.error().message};
    if (auto locked = WaitForLock(*file); !locked)
        return locked;
    auto begun = platform::FileReplacement::Begin(path);
    if (!begun)
        return Error{begun.error().code, "cannot be rewritten: " + begun.error().message};
    platform::FileReplacement& replacement = begun.value();
    StepWriter step(*file, replacement);
    for (const engine::ReplacedRange& range : record.ranges) {
        // The gap before the range is kept, then the new bytes are skipped and the old ones
        // written in their place. For a file "aXYZb" with newOffset 1, newBytes "XYZ" and oldBytes
        // "Q", this copies 1 byte, skips 3 and writes "Q"; the rest adds "b", so 5 bytes are read
        // and 3 written. Ranges must come in rising order of newOffset, since Copy takes a
        // negative count as all the rest.
        auto kept = step.Copy(range.newOffset - step.read(), true);
        if (kept && *kept)
            kept = step.Copy(static_cast<int64_t>(range.newBytes.size()), false);
        if (!kept)
            return Error{kept.error().code, "cannot be read: " + kept.error().message};
        if (!*kept)
            return Error{0, kChangedMeanwhile};
        if (auto written = step.Write(range.oldBytes); !written)
            return Error{written.error().code, "cannot be rewritten: " + written.error().message};
    }
    auto rest = step.Copy(-1, true);
    if (!rest)
        return Error{rest.error().code, "cannot be read: " + rest.error().message};
    // The skipped bytes were not compared with newBytes one by one; this check of the whole file
    // covers them.
    if (step.read() != record.newLength || step.InDigest() != record.newDigest)
        return Error{0, kChangedMeanwhile};
    // The record itself could be wrong (a journal edited by hand): never rename anything but
    // the exact old version over the file.
    if (step.written() != record.oldLength || step.OutDigest() != record.oldDigest)
        return Error{0, "the journal's record does not give back the old version"};
    auto committed = replacement.Commit(&*file);
    // Notes are taken before the result is looked at, so that a failed commit passes them on too.
    notes.insert(notes.end(), replacement.notes().begin(), replacement.notes().end());
    if (!committed) {
        return Error{committed.error().code,
                     committed.error().code == ESTALE
                         ? kChangedMeanwhile
                         : "cannot be rewritten: " + committed.error().message};
    }
    return {};
}

}  // namespace

std::vector<FilePlan> PlanUndo(const std::vector<engine::Rewrite>& records) {
    std::vector<FilePlan> plans;
    std::map<std::string, size_t> planOfPath;
    std::vector<std::vector<size_t>> recordsOfPlan;
    for (size_t i = 0; i < records.size(); ++i) {
        // The index offered is the one a new plan would get; for a path seen before, at leads to
        // its existing plan and nothing is added.
        auto [at, added] = planOfPath.try_emplace(records[i].path, plans.size());
        if (added) {
            FilePlan plan;
            plan.path = records[i].path;
            plans.push_back(std::move(plan));
            recordsOfPlan.emplace_back();
        }
        recordsOfPlan[at->second].push_back(i);
    }
    for (size_t p = 0; p < plans.size(); ++p) {
        FilePlan& plan = plans[p];
        auto file = platform::File::Open(plan.path, platform::File::Access::kRead);
        if (!file) {
            plan.reason = file.error().code == ENOENT ? std::string("it is no longer there")
                                                      : "cannot be read: " + file.error().message;
            continue;
        }
        auto current = platform::DigestOfFile(*file);
        if (!current) {
            plan.reason = "cannot be read: " + current.error().message;
            continue;
        }
        platform::Sha256Digest version = current->digest;
        const std::vector<size_t>& mine = recordsOfPlan[p];
        for (auto it = mine.rbegin(); it != mine.rend(); ++it) {
            // Say the records take a file from A to B, B to C and C to D, and the run was killed
            // before the last rename. The file holds C: the third record is passed over, the
            // second leads to B and the first to A, so steps holds the second record, then the
            // first.
            if (records[*it].newDigest == version) {
                plan.steps.push_back(*it);
                version = records[*it].oldDigest;
            }
        }
        if (version != records[mine.front()].oldDigest) {
            // A chain that does not reach the first version must not be carried out in part.
            plan.steps.clear();
            plan.reason = kChanged;
        } else {
            plan.action =
                plan.steps.empty() ? FilePlan::Action::kAlreadyOld : FilePlan::Action::kRestore;
        }
    }
    return plans;
}

FileUndone CarryOut(const FilePlan& plan, const std::vector<engine::Rewrite>& records) {
    FileUndone done;
    done.path = plan.path;
    switch (plan.action) {
        case FilePlan::Action::kAlreadyOld:
            done.outcome = FileUndone::Outcome::kAlreadyOld;
            return done;
        case FilePlan::Action::kLeaveAlone:
            done.reason = plan.reason;
            return done;
        case FilePlan::Action::kRestore:
            break;
    }
    // Each step opens the path afresh, because the one before it renamed a new file over it. The
    // first failure ends the loop and the steps already committed stand; a new PlanUndo can go on
    // from the version they left.
    for (size_t index : plan.steps) {
        if (auto undone = UndoStep(plan.path, records[index], done.notes); !undone) {
            done.reason = undone.error().message;
            return done;
        }
    }
    done.outcome = FileUndone::Outcome::kRestored;
    return done;
}

Result<std::vector<engine::Rewrite>> ReadJournal(const std::string& path) {
    auto file = platform::File::Open(path, platform::File::Access::kRead);
    if (!file)
        return file.error();
    auto length = file->Length();
    if (!length)
        return length.error();
    // The whole journal is held in memory as one string for ParseJournal.
    auto text = file->ReadStringAt(0, static_cast<size_t>(*length));
    if (!text)
        return text.error();
    return ParseJournal(*text);
}

}  // namespace zentrask::journal
