// Test data for the speed benchmarks, the same bytes on every run (fixed seed).
//   generate text FILE MIB       random text: a-z, ten upper-case letters, digits, space, LF
//                                every ~50 bytes, with the planted texts that run.sh finds
//   generate crlf FILE MIB       the same text with CR LF line ends
//   generate zeros FILE MIB      zero bytes and one FF at the end
//   generate tree DIR COUNT SIZE FOLDERS   COUNT files of about SIZE bytes in FOLDERS folders,
//                                the rare text in 1 file of 100
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

namespace {

constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJ0123456789 ";
// Planted: once every 100 MiB, once in every 100th file of a tree.
constexpr std::string_view kRare = "ZQXJ-RARE-42";
// Twelve bytes of the alphabet's own letters, planted like the rare text.
constexpr std::string_view kCommon = "etaoinshrdlu";
// A word planted every ~100 bytes.
constexpr std::string_view kFrequent = "often";

std::string RandomText(std::mt19937_64& random, size_t length, bool crlf, bool frequent) {
    std::string text;
    text.reserve(length + 64);
    size_t nextWord = 100;
    while (text.size() < length) {
        const auto value = random();
        if (value % 50 == 0) {
            if (crlf)
                text += '\r';
            text += '\n';
        } else {
            text += kAlphabet[(value >> 8) % kAlphabet.size()];
        }
        if (frequent && text.size() >= nextWord) {
            text += kFrequent;
            nextWord = text.size() + 60 + (value >> 20) % 80;
        }
    }
    text.resize(length);
    return text;
}

int WriteFile(const std::string& path, const std::string& bytes) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() ||
        std::fclose(out) != 0) {
        std::perror(path.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: generate text|crlf|zeros FILE MIB | tree DIR COUNT SIZE FOLDERS\n");
        return 64;
    }
    const std::string mode = argv[1];
    const std::string target = argv[2];
    std::mt19937_64 random(20261218);
    if (mode == "tree" && argc == 6) {
        const long count = std::atol(argv[3]);
        const long size = std::atol(argv[4]);
        const long folders = std::atol(argv[5]);
        const std::string pool = RandomText(random, size_t{4} << 20, false, false);
        for (long i = 0; i < count; ++i) {
            const std::string folder = target + "/d" + std::to_string(i % folders);
            if (i < folders)
                std::filesystem::create_directories(folder);
            const auto length = static_cast<size_t>(
                size / 2 + static_cast<long>(random() % static_cast<unsigned long>(size)));
            std::string bytes = pool.substr(random() % (pool.size() - length), length);
            if (i % 100 == 50 && bytes.size() > kRare.size())
                bytes.replace(bytes.size() / 2, kRare.size(), kRare);
            if (WriteFile(folder + "/f" + std::to_string(i) + ".txt", bytes) != 0)
                return 1;
        }
        return 0;
    }
    const size_t length = std::strtoull(argv[3], nullptr, 10) << 20;
    std::string bytes;
    if (mode == "zeros") {
        bytes.assign(length, '\0');
        bytes.back() = '\xFF';
    } else if (mode == "text" || mode == "crlf") {
        bytes = RandomText(random, length, mode == "crlf", mode == "text");
        for (size_t at = 50 << 20; at + 64 < length; at += 100 << 20) {
            bytes.replace(at, kRare.size(), kRare);
            bytes.replace(at + 32, kCommon.size(), kCommon);
        }
    } else {
        std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
        return 64;
    }
    return WriteFile(target, bytes);
}
