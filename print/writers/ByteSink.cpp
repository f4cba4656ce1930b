/*
 * Writes a document to a file that is kept only once committed: a non-null m_file means the job is
 * still open, commit() clears it, and the destructor closes and removes a file left open.
 */
#include "print/writers/ByteSink.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace tarnelle::print {

namespace {

std::string failure(const char *what, const std::string &path, int error)
{
    return std::string(what) + " " + path + ": " + std::strerror(error) + ".";
}

} // namespace

FileSink::FileSink(std::string path)
    : m_path(std::move(path))
{
    m_file = std::fopen(m_path.c_str(), "wb");
    if (!m_file)
        throw std::runtime_error(failure("Cannot create", m_path, errno));
}

FileSink::~FileSink()
{
    if (m_file) {
        std::fclose(m_file);
        std::remove(m_path.c_str());
    }
}

void FileSink::write(std::string_view bytes)
{
    if (!m_file)
        throw std::runtime_error("Cannot write " + m_path + ": the file is closed.");
    if (std::fwrite(bytes.data(), 1, bytes.size(), m_file) != bytes.size())
        throw std::runtime_error(failure("Cannot write", m_path, errno));
}

void FileSink::commit()
{
    if (!m_file)
        return;
    std::FILE *file = m_file;
    // Cleared before anything can fail, so the destructor does not close the handle a second time.
    m_file = nullptr;
    const bool flushed = std::fflush(file) == 0;
    // Saved here because fclose may overwrite errno. fclose stands first in the condition, so it
    // runs after a failed flush too.
    const int error = errno;
    if (std::fclose(file) != 0 || !flushed) {
        std::remove(m_path.c_str());
        throw std::runtime_error(failure("Cannot write", m_path, flushed ? errno : error));
    }
}

} // namespace tarnelle::print
