// Replays inputs of the writers' fuzz target without libFuzzer and keeps each document written,
// for readers to check: OUTPUT_DIR/<input's name>.pdf or .ps. An input that prints nothing
// writes no file.
//
// Usage: fuzz_writers_replay OUTPUT_DIR INPUT...

#include "FuzzSupport.h"
#include "FuzzWriters.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR INPUT...\n", argv[0]);
        return 2;
    }
    const std::filesystem::path output = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::filesystem::path input = argv[i];
        bool exists = false;
        const std::string bytes = tarnelle::fuzz::readWholeFile(input, exists);
        if (!exists) {
            std::fprintf(stderr, "%s: cannot be read\n", argv[i]);
            return 1;
        }
        const tarnelle::fuzz::WrittenDocument document = tarnelle::fuzz::writeFuzzedDocument(
            reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size());
        if (document.bytes.empty())
            continue;
        const std::filesystem::path path
            = output / (input.filename().string() + (document.pdf ? ".pdf" : ".ps"));
        tarnelle::fuzz::writeWholeFile(path, document.bytes);
    }
    return 0;
}
