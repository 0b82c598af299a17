// One listed file as the listing hands it on.
#include "listing/file_record.h"

#include "platform/paths.h"

namespace zentrask::listing {

FileRecord RecordOf(const FoundFile& file) {
    FileRecord record;
    record.relativeName = std::string(file.relDir) + std::string(file.name);
    record.realPath = platform::JoinPath(std::string(file.realFolder), std::string(file.name));
    record.size = file.length;
    record.device = file.device;
    record.inode = file.inode;
    record.links = file.links;
    return record;
}

}  // namespace zentrask::listing
