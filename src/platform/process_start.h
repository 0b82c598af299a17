// What both programs do first, before anything else opens a file.
#pragma once

namespace zentrask::platform {

/// Opens each of descriptors 0, 1 and 2 that is closed on /dev/null, so that no file opened
/// later can take one of those numbers and receive the program's own output; and ignores
/// SIGXFSZ, so that a write beyond the file-size limit fails with EFBIG for that one file
/// instead of ending the program. Call it first in main(), before any object that may open a
/// file or start a thread.
void PrepareProcess();

}  // namespace zentrask::platform
