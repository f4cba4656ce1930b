#pragma once

#include <filesystem>
#include <string_view>

namespace tarnelle::document {

// A new file written from start to end beside `target`, which it replaces only on commit():
// until then, and when it is dropped without one (an error, a cancel), whatever was at the
// target stays as it was and the partial file goes. A link at the target is followed, so the
// link stays and the file it points to is replaced; an existing file's permissions carry over.
// Every failure throws DocumentError naming the target and the reason. The operating system is
// reached in File's platform source.
class ReplacingFile
{
public:
    explicit ReplacingFile(const std::filesystem::path &target);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile &) = delete;
    ReplacingFile &operator=(const ReplacingFile &) = delete;

    void write(std::string_view bytes);
    // Puts the written file in the target's place, once it is on the disk.
    void commit();

private:
    std::filesystem::path m_target; // as named, for messages
    std::filesystem::path m_final; // where the bytes go: the target, its link followed
    std::filesystem::path m_temporary;
#ifdef _WIN32
    void *m_handle = nullptr;
#else
    int m_fd = -1;
#endif
    bool m_committed = false;
};

} // namespace tarnelle::document
