/*
 * Gives a test a scratch directory that lives as long as its TempDir object, and free functions
 * that write, read and list files by path. A test builds paths with file(), fills them with
 * putFile() and compares the outcome through fileText() or directoryListing(). Reading and writing
 * both use binary mode, so line ends are not translated on the way.
 */
#pragma once

// A fresh directory per test, removed afterwards, and whole-file helpers for comparing files
// byte for byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace tarnelle::settings::testing_support {

class TempDir
{
public:
    TempDir()
    {
        std::random_device seed;
        // create_directory returns false for a directory that is already there, so a taken name
        // leads to another random number and two tests never share one. Other failures throw and
        // end the loop.
        for (;;) {
            m_path = std::filesystem::temp_directory_path()
                / ("tarnelle-settings-" + std::to_string(seed()));
            if (std::filesystem::create_directory(m_path))
                break;
        }
    }
    ~TempDir()
    {
        // The calls below report through this code instead of throwing, because an exception
        // leaving a destructor would end the whole test program.
        std::error_code ignored;
        // Tests may leave read-only parts behind; give write access back before removing.
        for (auto it = std::filesystem::recursive_directory_iterator(m_path, ignored);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
            // This runs before the iterator advances, so a locked subdirectory is opened up before
            // the walk descends into it.
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                std::filesystem::perm_options::add, ignored);
        }
        std::filesystem::permissions(
            m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(m_path, ignored);
    }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::filesystem::path &path() const { return m_path; }
    std::string file(const std::string &name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

inline std::string fileText(const std::string &path)
{
    // A path that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void putFile(const std::string &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // ASSERT_TRUE returns from this function only; the calling test is marked as failed but goes
    // on.
    ASSERT_TRUE(out.good()) << path;
}

// A file that has no line ends of its own is written with the platform's.
inline std::string withNativeLineEnds(std::string text)
{
#ifdef _WIN32
    // The step of 2 passes the inserted "\r" and the "\n" itself: "a\nb" matches at 1, becomes
    // "a\r\nb", and the search resumes at 3.
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2))
        text.insert(at, 1, '\r');
#endif
    return text;
}

inline std::vector<std::string> directoryListing(const std::filesystem::path &directory)
{
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no defined order; sorting lets tests compare against a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace tarnelle::settings::testing_support
