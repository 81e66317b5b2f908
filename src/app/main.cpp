#include "app/App.h"
#include "engine/platform/Platform.h"

int main(int argc, char** argv) {
    // A signal in the first moments is a quit like any later one.
    engine::Platform::PrepareProcess();
    std::vector<std::string> args(argv + 1, argv + argc);
    return RunZentrix(args);
}
