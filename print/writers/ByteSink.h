#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace tarnelle::print {

// Where a document writer's bytes go: a file, a print server. Writes throw std::runtime_error
// when the bytes cannot be delivered.
class ByteSink
{
public:
    virtual ~ByteSink() = default;
    virtual void write(std::string_view bytes) = 0;
};

// A file written from its start. The file is complete once commit() returns; a FileSink
// destroyed without a commit removes what it wrote, so an interrupted job leaves no
// half-written document behind.
class FileSink : public ByteSink
{
public:
    // Throws std::runtime_error naming the file when it cannot be created.
    explicit FileSink(std::string path);
    ~FileSink() override;
    FileSink(const FileSink &) = delete;
    FileSink &operator=(const FileSink &) = delete;

    void write(std::string_view bytes) override;
    void commit();

private:
    std::string m_path;
    std::FILE *m_file = nullptr;
};

} // namespace tarnelle::print
