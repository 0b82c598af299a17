// The order of the file list, and the merging of a walk's lines into it batch by batch.
#include "listing/sorted_lines.h"

#include <algorithm>
#include <iterator>

#include "listing/file_line.h"

namespace zentrask::listing {
namespace {

unsigned char Folded(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

bool RecordBefore(const ListedFile& a, const ListedFile& b) {
    return LineBefore(a.line, b.line);
}

}  // namespace

ListedFile ListedFileOf(FileRecord record) {
    ListedFile file;
    file.line = FileLineText(record);
    file.realPath = std::move(record.realPath);
    // Lower-casing keeps the length: the listed name is as long as the relative name.
    file.listedNameLength = record.relativeName.size();
    return file;
}

bool LineBefore(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return Folded(x) < Folded(y); });
}

void MergeLines(std::vector<ListedFile>& lines, std::vector<ListedFile> batch) {
    if (batch.empty())
        return;
    std::stable_sort(batch.begin(), batch.end(), RecordBefore);
    // Most batches of a walk land after everything listed so far, or into an empty list.
    if (lines.empty() || !RecordBefore(batch.front(), lines.back())) {
        lines.insert(lines.end(), std::make_move_iterator(batch.begin()),
                     std::make_move_iterator(batch.end()));
        return;
    }
    std::vector<ListedFile> merged;
    merged.reserve(lines.size() + batch.size());
    // std::merge takes from the first range when two are equal: the lines already there.
    std::merge(std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()),
               std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()),
               std::back_inserter(merged), RecordBefore);
    lines = std::move(merged);
}

}  // namespace zentrask::listing
