// Splitting a file spec into the folder it names and its last component (a name or a pattern).
#pragma once

#include <string>
#include <string_view>

namespace zentrask::listing {

/// The last component of spec with every space removed (at the ends and inside): the text after
/// the last separator of what remains, or all of it when it holds none.
/// "/data/*.txt" gives "*.txt"; "/data/" gives ""; "/my dir/my file.txt" gives "myfile.txt".
[[nodiscard]] std::string FileNamePart(std::string_view spec);

/// The real folder of spec: spec (spaces at its ends removed) without its last component and
/// without the separator before it, whatever spaces the last component holds: "/data/*.txt"
/// gives "/data"; "/data/my file.txt" gives "/data"; "/*.*" gives ""; "*.txt" gives "".
[[nodiscard]] std::string DirectoryPart(std::string_view spec);

}  // namespace zentrask::listing
