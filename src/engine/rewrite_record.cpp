// The digests and ranges of a rewrite, gathered while it is scanned.
#include "engine/rewrite_record.h"

namespace zentrask::engine {

void RewriteDigest::Keep(std::string_view bytes) {
    m_old.Update(bytes);
    if (m_new)
        m_new->Update(bytes);
    m_oldOffset += static_cast<int64_t>(bytes.size());
    m_newOffset += static_cast<int64_t>(bytes.size());
}

void RewriteDigest::Replaced(std::string_view matched, std::string_view written) {
    // The fork has to come before m_old takes the matched bytes, so that the copied state covers
    // only what both versions share.
    if (!m_new)
        m_new.emplace(m_old);
    m_old.Update(matched);
    m_new->Update(written);
    // Stored before the offsets advance: a 3-byte hit at 10 in both versions, replaced by 5 bytes,
    // is recorded at 10 and 10, and the next bytes start at 13 and 15.
    m_ranges.push_back({m_oldOffset, m_newOffset, std::string(matched), std::string(written)});
    m_oldOffset += static_cast<int64_t>(matched.size());
    m_newOffset += static_cast<int64_t>(written.size());
}

void RewriteDigest::Complete(Rewrite& rewrite) {
    rewrite.oldLength = m_oldOffset;
    rewrite.newLength = m_newOffset;
    rewrite.oldDigest = m_old.Final();
    // Without a replaced hit this copies oldDigest, which must therefore be filled first.
    rewrite.newDigest = m_new ? m_new->Final() : rewrite.oldDigest;
    rewrite.find = m_find;
    rewrite.ranges = std::move(m_ranges);
}

}  // namespace zentrask::engine
