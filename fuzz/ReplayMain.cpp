// Stands in for libFuzzer's main in builds without it: runs the target once on each file named
// on the command line, in order, and fails on a file it cannot read.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv)
{
    const std::span<char*> arguments(argv, static_cast<std::size_t>(argc));
    for (const char* path : arguments.subspan(1)) {
        std::ifstream file(path, std::ios::binary);
        if (!file) {
            std::cerr << "replay: cannot read " << path << '\n';
            return 2;
        }
        const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    return 0;
}
