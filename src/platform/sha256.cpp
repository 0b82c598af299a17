// SHA-256 through libcrypto's EVP interface. The library is loaded at the first digest, not
// at the program's start: most runs (every find) make none, and loading and binding it would
// cost each of them a good part of a millisecond.
#include "platform/sha256.h"

#include <dlfcn.h>
#include <openssl/evp.h>
#include <openssl/opensslv.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/files.h"

static_assert(OPENSSL_VERSION_MAJOR == 3, "libcrypto.so.3 is loaded by that name");

namespace zentrask::platform {
namespace {

// The calls of libcrypto a digest makes.
struct Crypto {
    decltype(&EVP_MD_CTX_new) newContext = nullptr;
    decltype(&EVP_MD_CTX_free) freeContext = nullptr;
    decltype(&EVP_MD_CTX_copy_ex) copyContext = nullptr;
    decltype(&EVP_sha256) sha256 = nullptr;
    decltype(&EVP_DigestInit_ex) init = nullptr;
    decltype(&EVP_DigestUpdate) update = nullptr;
    decltype(&EVP_DigestFinal_ex) final = nullptr;
};

template <typename Call>
void Bind(void* library, const char* name, Call& call) {
    call = reinterpret_cast<Call>(::dlsym(library, name));
    if (call == nullptr) {
        std::fprintf(stderr, "zentrask: libcrypto.so.3 lacks %s\n", name);
        std::abort();
    }
}

// Loaded once and kept. A package that installs the programs depends on the library, so a
// system without it is broken the way a missing shared library would be at the start.
const Crypto& Library() {
    static const Crypto crypto = [] {
        void* library = ::dlopen("libcrypto.so.3", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            std::fprintf(stderr, "zentrask: cannot load libcrypto.so.3: %s\n", ::dlerror());
            std::abort();
        }
        Crypto bound;
        Bind(library, "EVP_MD_CTX_new", bound.newContext);
        Bind(library, "EVP_MD_CTX_free", bound.freeContext);
        Bind(library, "EVP_MD_CTX_copy_ex", bound.copyContext);
        Bind(library, "EVP_sha256", bound.sha256);
        Bind(library, "EVP_DigestInit_ex", bound.init);
        Bind(library, "EVP_DigestUpdate", bound.update);
        Bind(library, "EVP_DigestFinal_ex", bound.final);
        return bound;
    }();
    return crypto;
}

}  // namespace

struct Sha256::Context {
    EVP_MD_CTX* ctx = nullptr;
    ~Context() { Library().freeContext(ctx); }
};

namespace {

// A digest that cannot be set up means libcrypto itself is broken; there is nothing sensible
// to carry on with.
EVP_MD_CTX* NewContext() {
    const Crypto& crypto = Library();
    EVP_MD_CTX* ctx = crypto.newContext();
    if (ctx == nullptr || crypto.init(ctx, crypto.sha256(), nullptr) != 1)
        std::abort();
    return ctx;
}

}  // namespace

Sha256::Sha256() : m_context(std::make_unique<Context>()) {
    m_context->ctx = NewContext();
}

Sha256::Sha256(const Sha256& other) : m_context(std::make_unique<Context>()) {
    const Crypto& crypto = Library();
    m_context->ctx = crypto.newContext();
    if (m_context->ctx == nullptr || crypto.copyContext(m_context->ctx, other.m_context->ctx) != 1)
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
        Library().update(m_context->ctx, bytes.data(), bytes.size());
}

Sha256Digest Sha256::Final() {
    Sha256Digest digest{};
    unsigned int length = 0;
    Library().final(m_context->ctx, digest.data(), &length);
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
