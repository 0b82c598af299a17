// How a long operation (a run of the engine, a directory walk, a run-all of the Replacements
// menu) shows that it is busy and learns whether it may go on.
#pragma once

namespace zentrask::core {

/// Implemented by whoever starts the operation: the main window, the batch program, a test.
/// The operation owns no cancel flag of its own; it asks.
class RunControl {
  public:
    virtual ~RunControl() = default;
    /// Entering or leaving the busy state, once each per run or walk, however it ends.
    virtual void SetBusy(bool busy) = 0;
    /// Asked at each point where the operation can stop; false ends it there. The window lets
    /// waiting events run first and answers from its Cancel button; the batch program answers
    /// from its stop signal.
    [[nodiscard]] virtual bool KeepGoing() = 0;
};

}  // namespace zentrask::core
