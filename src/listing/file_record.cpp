// One listed file as the listing hands it on.
#include "listing/file_record.h"

#include "platform/paths.h"

namespace zentrask::listing {

FileRecord RecordOf(const FoundFile& file) {
    FileRecord record;
    record.relativeName.reserve(file.relDir.size() + file.name.size());
    record.relativeName.append(file.relDir).append(file.name);
    record.realPath = platform::JoinPath(file.realFolder, file.name);
    record.size = file.length;
    record.device = file.device;
    record.inode = file.inode;
    record.links = file.links;
    return record;
}

}  // namespace zentrask::listing
