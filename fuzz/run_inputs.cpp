// A plain main for a fuzz target outside the fuzzing build: runs it once over each of a fixed
// set of inputs (notation-like texts and pseudo-random bytes), so that the ordinary build
// compiles every target against today's code and its test run checks their invariants.
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main() {
    using namespace std::string_literals;
    std::vector<std::string> inputs = {"",
                                       "%",
                                       "%0D%0A",
                                       "%%25%G0",
                                       "<0D> <0A>",
                                       "<>",
                                       "&H7FFF&",
                                       " -1.5e3 ",
                                       "2.5",
                                       "[s]\r\nk=v\r\n",
                                       "\xEF\xBB\xBF[a]\nb=\"c\"\n",
                                       "\0\0\0\0\0\0\0\0\0"s,
                                       "\xFF\xFE[a]"};
    // The same sequence on every machine: std::mt19937's output is fixed by the standard.
    std::mt19937 random(20);
    constexpr std::string_view kNotation = "%<>&H0123456789ABCDEFabcdef[]=;\r\n\t \"-.e";
    for (int i = 0; i < 2000; ++i) {
        std::string bytes(random() % 96, '\0');
        const bool notation = i % 2 == 0;
        for (char& byte : bytes) {
            byte = notation ? kNotation[random() % kNotation.size()]
                            : static_cast<char>(random() % 256);
        }
        inputs.push_back(std::move(bytes));
    }
    for (const std::string& input : inputs) {
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    }
    return 0;
}
