#pragma once

// What the fuzz targets share: a check that stops the run on a broken property, and a private
// scratch directory for targets that need real files.

#include "document/Detect.h"
#include "document/DocumentError.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include <unistd.h>

namespace tarnelle::fuzz {

// libFuzzer saves the input that led here as a crash artifact; the message says which property
// broke, since the stack alone would only say "a check".
[[noreturn]] inline void fail(const char *what, const char *file, int line)
{
    std::fprintf(stderr, "\nPROPERTY VIOLATED at %s:%d: %s\n", file, line, what);
    std::fflush(stderr);
    __builtin_trap();
}

#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition))                                                                          \
            ::tarnelle::fuzz::fail(#condition, __FILE__, __LINE__);                                \
    } while (false)

// A directory of this process's own, on a memory file system where there is one: the targets
// write a file on every run, and a disk would make flushes the bottleneck.
class ScratchDirectory
{
public:
    ScratchDirectory()
    {
        std::error_code error;
        std::filesystem::path base = "/dev/shm";
        if (!std::filesystem::is_directory(base, error))
            base = std::filesystem::temp_directory_path();
        m_path = base / ("tarnelle-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_path);
    }
    ~ScratchDirectory()
    {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    ScratchDirectory(const ScratchDirectory &) = delete;
    ScratchDirectory &operator=(const ScratchDirectory &) = delete;

    std::filesystem::path file(std::string_view name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

inline void writeWholeFile(const std::filesystem::path &path, std::string_view bytes)
{
    std::FILE *file = std::fopen(path.c_str(), "wb");
    FUZZ_CHECK(file != nullptr);
    FUZZ_CHECK(std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
    FUZZ_CHECK(std::fclose(file) == 0);
}

// A file that starts with a compressor's signature is refused with a reason, whatever it is asked
// to be read as: `open` opens it and must throw. True when the bytes were compressed (the caller
// then has nothing more to check).
template <typename Open> bool refusedAsCompressed(std::string_view bytes, const Open &open)
{
    if (document::compressionOf(bytes).empty())
        return false;
    bool refused = false;
    try {
        open();
    } catch (const document::DocumentError &error) {
        refused = std::string_view(error.what()).find("is compressed (") != std::string_view::npos;
    }
    FUZZ_CHECK(refused);
    return true;
}

// The whole file, or nothing with `exists` false when there is none.
inline std::string readWholeFile(const std::filesystem::path &path, bool &exists)
{
    std::string bytes;
    std::FILE *file = std::fopen(path.c_str(), "rb");
    exists = file != nullptr;
    if (!file)
        return bytes;
    char buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, got);
    std::fclose(file);
    return bytes;
}

} // namespace tarnelle::fuzz
