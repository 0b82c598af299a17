// The machine's floor for a search: memchr over a file for a byte that does not occur, on N
// threads, either through a mapping of the whole file or with pread in 256 KiB pieces.
//   floor mmap|pread THREADS FILE
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

// Exits with 0 when the byte was found nowhere, 2 when it was found, 1 when the file cannot be
// opened or mapped, and 64 for wrong usage.
int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: floor mmap|pread THREADS FILE\n");
        return 64;
    }
    const std::string mode = argv[1];
    const int threads = std::atoi(argv[2]);
    const int fd = open(argv[3], O_RDONLY);
    struct stat status {};
    if (fd < 0 || fstat(fd, &status) != 0) {
        std::perror(argv[3]);
        return 1;
    }
    const auto size = static_cast<size_t>(status.st_size);
    std::atomic<size_t> found{0};
    std::vector<std::thread> workers;
    if (mode == "mmap") {
        const auto* base =
            static_cast<const char*>(mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0));
        if (base == MAP_FAILED)
            return 1;
        for (int t = 0; t < threads; ++t) {
            workers.emplace_back([&, t] {
                // Each slice ends where the next begins, so rounding leaves no gap: 10 bytes on 3
                // threads give 0-3, 3-6 and 6-10.
                const size_t from = size * static_cast<size_t>(t) / static_cast<size_t>(threads);
                const size_t to = size * static_cast<size_t>(t + 1) / static_cast<size_t>(threads);
                if (std::memchr(base + from, 0x01, to - from) != nullptr)
                    ++found;
            });
        }
    } else {
        constexpr size_t kPiece = size_t{256} << 10;
        std::atomic<size_t> next{0};
        for (int t = 0; t < threads; ++t) {
            workers.emplace_back([&] {
                std::vector<char> buffer(kPiece);
                // fetch_add hands each offset to one thread only. For a 600 KiB file the claims at
                // 0, 256 and 512 KiB are read, the last yielding 88 KiB, and a claim at 768 KiB or
                // beyond ends its thread.
                for (size_t at; (at = next.fetch_add(kPiece)) < size;) {
                    // pread takes its own offset and leaves the descriptor's position alone, so
                    // the threads can share fd without a lock.
                    const ssize_t got = pread(fd, buffer.data(), kPiece, static_cast<off_t>(at));
                    if (got > 0 &&
                        std::memchr(buffer.data(), 0x01, static_cast<size_t>(got)) != nullptr)
                        ++found;
                }
            });
        }
    }
    for (auto& worker : workers)
        worker.join();
    // A hit ends its memchr early, so the time would no longer stand for a scan of every byte.
    return found.load() == 0 ? 0 : 2;
}
