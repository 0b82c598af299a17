// The journal file a replace run writes: a record of every file before it is renamed, on disk
// before the rename, so that even a run killed halfway can be undone.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "engine/rewrite_record.h"

namespace zentrask::journal {

/// Appends one record per rewrite and flushes it to disk (fdatasync) before it lets the
/// rename go on. Workers that arrive while a flush is under way share the next one, so that
/// they do not wait in turn. After a failure to write, every later rewrite is refused too.
class JournalWriter : public engine::RewriteObserver {
  public:
    /// Creates path as a new file with mode 0600 (it holds bytes of the user's files): refused
    /// when anything stands there already, a symbolic link too. The header and the note (a
    /// line saying what run this is; none when empty) are on disk, and so is the file's name
    /// in its folder, when this returns.
    static Result<std::unique_ptr<JournalWriter>> Create(const std::string& path,
                                                         std::string_view note);

    JournalWriter(const JournalWriter&) = delete;
    JournalWriter& operator=(const JournalWriter&) = delete;
    ~JournalWriter() override;

    Result<void> BeforeRename(const engine::Rewrite& rewrite) override;

    [[nodiscard]] const std::string& path() const { return m_path; }
    /// Records written and flushed so far.
    [[nodiscard]] int64_t records() const;

  private:
    JournalWriter(int fd, std::string path, std::string folderOfRelative);

    const int m_fd;
    const std::string m_path;
    const std::string m_folderOfRelative;  ///< the current folder, for relative paths
    mutable std::mutex m_mutex;
    std::condition_variable m_flushed;
    uint64_t m_appended = 0;  ///< records written to the file
    uint64_t m_synced = 0;    ///< records known to be on disk
    bool m_flushing = false;
    std::optional<Error> m_failed;
};

}  // namespace zentrask::journal
