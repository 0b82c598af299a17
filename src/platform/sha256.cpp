// SHA-256 through libcrypto's EVP interface.
#include "platform/sha256.h"

#include <openssl/evp.h>

#include <cstdlib>
#include <vector>

#include "platform/files.h"

namespace zentrask::platform {

// Defined here so that the header needs no OpenSSL types. The destructor accepts a null ctx, which
// EVP_MD_CTX_free ignores.
struct Sha256::Context {
    EVP_MD_CTX* ctx = nullptr;
    ~Context() { EVP_MD_CTX_free(ctx); }
};

namespace {

// A digest that cannot be set up means libcrypto itself is broken; there is nothing sensible
// to carry on with.
EVP_MD_CTX* NewContext() {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    if (ctx == nullptr || EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) != 1)
        std::abort();
    return ctx;
}

}  // namespace

Sha256::Sha256() : m_context(std::make_unique<Context>()) {
    m_context->ctx = NewContext();
}

Sha256::Sha256(const Sha256& other) : m_context(std::make_unique<Context>()) {
    // The copy needs an allocated target but no EVP_DigestInit_ex, since EVP_MD_CTX_copy_ex brings
    // over the algorithm along with the state.
    m_context->ctx = EVP_MD_CTX_new();
    if (m_context->ctx == nullptr || EVP_MD_CTX_copy_ex(m_context->ctx, other.m_context->ctx) != 1)
        std::abort();
}

Sha256& Sha256::operator=(const Sha256& other) {
    // The temporary is an rvalue, so this calls the move assignment and does not recurse; the old
    // context is freed when the new one takes its place.
    if (this != &other)
        *this = Sha256(other);
    return *this;
}

// The moves and the destructor are defaulted here because unique_ptr can delete a Context only
// where the type is complete. A moved-from object holds no context: assign to it before calling
// Update or Final, or copying it.
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;
Sha256::~Sha256() = default;

void Sha256::Update(std::string_view bytes) {
    if (!bytes.empty())
        EVP_DigestUpdate(m_context->ctx, bytes.data(), bytes.size());
}

Sha256Digest Sha256::Final() {
    Sha256Digest digest{};
    unsigned int length = 0;
    EVP_DigestFinal_ex(m_context->ctx, digest.data(), &length);
    return digest;
}

Result<FileDigest> DigestOfFile(const File& file) {
    // 1 MiB (1048576 bytes), so memory use does not grow with the file.
    constexpr size_t kBlock = size_t{1} << 20;
    std::vector<char> buffer(kBlock);
    Sha256 sha;
    FileDigest result;
    for (;;) {
        // result.length is both the total so far and the next offset, so a read that returns less
        // than a full block continues at the right byte.
        auto read = file.ReadAt(result.length, buffer.data(), buffer.size());
        if (!read)
            return read.error();
        // Zero bytes mark the end of the file. An empty file ends here at once, with length 0 and
        // the digest of no bytes.
        if (*read == 0)
            break;
        sha.Update(std::string_view(buffer.data(), *read));
        result.length += static_cast<int64_t>(*read);
    }
    result.digest = sha.Final();
    return result;
}

std::string DigestToHex(const Sha256Digest& digest) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(digest.size() * 2);
    for (uint8_t byte : digest) {
        // The high half comes first: 0xA7 gives "a", then "7".
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0x0F];
    }
    return hex;
}

}  // namespace zentrask::platform
