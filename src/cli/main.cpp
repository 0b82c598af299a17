// zentrask-batch: the batch find and replace, the replacement scripts and the dumps of the
// desktop program, for scripts, cron jobs and CI.
#include "cli/dump_commands.h"
#include "cli/exit_status.h"
#include "cli/options.h"
#include "cli/search_command.h"
#include "cli/stop_signal.h"
#include "cli/undo_command.h"
#include "platform/mapped_read.h"
#include "platform/process_start.h"

int main(int argc, char* argv[]) {
    using namespace zentrask::cli;
    zentrask::platform::PrepareProcess();
    // This program owns its signal handling, so it may search large files in mappings.
    zentrask::platform::InstallMappedReadGuard();
    const ParsedCommandLine parsed = ParseCommandLine(argc, argv);
    if (!parsed.options) {
        return parsed.exitStatus;
    }
    InstallStopHandlers();
    const BatchOptions& options = *parsed.options;
    switch (options.command) {
        case Command::kFind:
        case Command::kReplace:
        case Command::kRun:
            return RunSearchCommand(options);
        case Command::kDump:
            return RunDumpCommand(options);
        case Command::kWmf:
            return RunWmfCommand(options);
        case Command::kUndo:
            return RunUndoCommand(options);
    }
    return kExitError;
}
