// Loads a replacement script as the window and zentrask-batch run do, and prints its entry
// count: the driver that bench/replsets/run.sh times on scripts of growing size.
#include <cstdio>
#include <string>

#include "core/app_state.h"
#include "replsets/replacement_store.h"

namespace {

class NoDialogs : public zentrask::core::Dialogs {
  public:
    zentrask::core::Answer Message(std::string_view, zentrask::core::Buttons, zentrask::core::Icon,
                                   std::string_view) override {
        return zentrask::core::Answer::kOk;
    }
    std::string Input(std::string_view, std::string_view, std::string_view) override { return {}; }
    std::string OpenFile(std::string_view, std::string_view, std::string_view) override {
        return {};
    }
};

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: script_load_bench SCRIPT.ini\n");
        return 2;
    }
    zentrask::core::AppState state;
    state.iniPath = argv[1];
    NoDialogs dialogs;
    const zentrask::replsets::ReplacementMenu menu =
        zentrask::replsets::LoadReplacements({state, dialogs}, false);
    std::printf("%lld entries\n", static_cast<long long>(menu.entryCount));
    return 0;
}
