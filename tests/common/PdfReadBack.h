#pragma once

// Reads printed documents back as a user's viewer or printer would: poppler for PDF, Ghostscript
// for PostScript. Plain C++, so that every test binary can use it, with or without Qt.
//
// A tool runs from its argument list, never through a shell, so that no file name is ever
// parsed as a command. A tool that cannot start, is killed or ends with a failure status throws,
// with its standard error: a test that reads back an empty text because pdftotext failed would
// otherwise report a missing word instead of the real fault.

#include <cerrno>
#include <cstring>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// The environment the tools inherit; <unistd.h> declares it only for _GNU_SOURCE.
extern char **environ;

namespace tarnelle::readback {

struct ToolOutput
{
    std::string out;
    std::string err;
};

namespace detail {

inline std::string describe(const std::vector<std::string> &command)
{
    std::string text;
    for (const std::string &word : command)
        text += (text.empty() ? "" : " ") + word;
    return text;
}

// Owns the two ends of a pipe until the child has them.
class Pipe
{
public:
    Pipe()
    {
        if (::pipe(m_ends) != 0)
            throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    }
    ~Pipe()
    {
        closeRead();
        closeWrite();
    }
    Pipe(const Pipe &) = delete;
    Pipe &operator=(const Pipe &) = delete;

    int read() const { return m_ends[0]; }
    int write() const { return m_ends[1]; }
    void closeRead() { closeEnd(0); }
    void closeWrite() { closeEnd(1); }

private:
    void closeEnd(int end)
    {
        if (m_ends[end] >= 0)
            ::close(m_ends[end]);
        m_ends[end] = -1;
    }
    int m_ends[2] = { -1, -1 };
};

// Reads both pipes to their ends together, so that a tool filling one while the other is
// waited on cannot stall.
inline void drain(Pipe &outPipe, Pipe &errPipe, ToolOutput &output)
{
    pollfd fds[2] = { { outPipe.read(), POLLIN, 0 }, { errPipe.read(), POLLIN, 0 } };
    std::string *targets[2] = { &output.out, &output.err };
    int open = 2;
    char buffer[65536];
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            throw std::runtime_error(std::string("poll: ") + std::strerror(errno));
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                targets[i]->append(buffer, std::size_t(n));
            } else if (n == 0 || errno != EINTR) {
                fds[i].fd = -1;
                --open;
            }
        }
    }
}

} // namespace detail

// Runs `command` (the program, found on PATH, then its arguments) and returns what it wrote.
// Throws std::runtime_error, with the tool's standard error, unless it exits with status 0.
inline ToolOutput runTool(const std::vector<std::string> &command)
{
    const std::string what = detail::describe(command);
    if (command.empty())
        throw std::invalid_argument("runTool: no program");
    std::vector<char *> argv;
    argv.reserve(command.size() + 1);
    for (const std::string &word : command)
        argv.push_back(const_cast<char *>(word.c_str()));
    argv.push_back(nullptr);

    detail::Pipe outPipe;
    detail::Pipe errPipe;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe.write(), 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe.write(), 2);
    posix_spawn_file_actions_addclose(&actions, outPipe.read());
    posix_spawn_file_actions_addclose(&actions, errPipe.read());
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error(what + ": cannot start: " + std::strerror(spawned));
    outPipe.closeWrite();
    errPipe.closeWrite();

    ToolOutput output;
    detail::drain(outPipe, errPipe, output);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            throw std::runtime_error(what + ": waitpid: " + std::strerror(errno));
    }
    if (WIFSIGNALED(status))
        throw std::runtime_error(
            what + ": killed by signal " + std::to_string(WTERMSIG(status)) + ": " + output.err);
    if (WEXITSTATUS(status) != 0)
        throw std::runtime_error(
            what + ": exit status " + std::to_string(WEXITSTATUS(status)) + ": " + output.err);
    return output;
}

// pdfinfo's report: title, page size, page count.
inline std::string pdfInfo(const std::string &pdf)
{
    return runTool({ "pdfinfo", pdf }).out;
}

// The number of pages pdfinfo counts; throws when it names none.
inline int pdfPageCount(const std::string &pdf)
{
    const std::string info = pdfInfo(pdf);
    std::smatch m;
    if (!std::regex_search(info, m, std::regex("(^|\n)Pages:\\s+(\\d+)\n")))
        throw std::runtime_error("pdfinfo " + pdf + " names no page count:\n" + info);
    return std::stoi(m[2]);
}

// pdffonts' table of the fonts a PDF holds.
inline std::string pdfFonts(const std::string &pdf)
{
    return runTool({ "pdffonts", pdf }).out;
}

struct TextLayout
{
    bool layout = false; // keep the page's columns (pdftotext -layout)
    double pitch = 0; // with layout, the width of a character in points (-fixed)
    int first = 0; // the pages to read, from 1; 0 for from the first or to the last
    int last = 0;
};

// The document's text as pdftotext reads it, pages ended by form feeds.
inline std::string pdfText(const std::string &pdf, const TextLayout &how = {})
{
    std::vector<std::string> command { "pdftotext" };
    if (how.layout)
        command.emplace_back("-layout");
    if (how.layout && how.pitch > 0) {
        std::ostringstream pitch;
        pitch << how.pitch;
        command.insert(command.end(), { "-fixed", pitch.str() });
    }
    if (how.first > 0)
        command.insert(command.end(), { "-f", std::to_string(how.first) });
    if (how.last > 0)
        command.insert(command.end(), { "-l", std::to_string(how.last) });
    command.insert(command.end(), { pdf, "-" });
    return runTool(command).out;
}

// Each page's text, split at pdftotext's form feeds, up to the last page that holds any: a
// blank page at the end shows as one page fewer than pdfinfo counts.
inline std::vector<std::string> pdfPageTexts(const std::string &pdf, const TextLayout &how = {})
{
    std::vector<std::string> pages;
    std::stringstream in(pdfText(pdf, how));
    for (std::string page; std::getline(in, page, '\f');)
        pages.push_back(page);
    while (!pages.empty() && pages.back().find_first_not_of(" \r\n") == std::string::npos)
        pages.pop_back();
    return pages;
}

// Ghostscript's PDF of a PostScript document, as a PDF printer or an archive makes it.
inline void psToPdf(const std::string &ps, const std::string &pdf, bool safer = true)
{
    std::vector<std::string> command { "ps2pdf" };
    if (!safer)
        command.emplace_back("-dNOSAFER");
    command.insert(command.end(), { ps, pdf });
    runTool(command);
}

// The text Ghostscript reads from a PostScript (or PDF) document, of pages `first` to `last`
// when they are given.
inline std::string gsText(const std::string &document, int first = 0, int last = 0)
{
    std::vector<std::string> command { "gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER",
        "-sDEVICE=txtwrite" };
    if (first > 0)
        command.push_back("-dFirstPage=" + std::to_string(first));
    if (last > 0)
        command.push_back("-dLastPage=" + std::to_string(last));
    command.insert(command.end(), { "-sOutputFile=-", document });
    return runTool(command).out;
}

// A word as pdftotext -bbox finds it: its page (from 1) and its box in points from the page's
// top left corner.
struct PdfWord
{
    int page = 0;
    std::string text;
    double xMin = 0;
    double yMin = 0;
    double xMax = 0;
    double yMax = 0;
};

inline std::vector<PdfWord> pdfWords(const std::string &pdf)
{
    const std::string html = runTool({ "pdftotext", "-bbox", pdf, "-" }).out;
    static const std::regex tag(R"re(<page |<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" )re"
                                R"re(xMax="([-0-9.]+)" yMax="([-0-9.]+)">([^<]*)</word>)re");
    std::vector<PdfWord> words;
    int page = 0;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), tag);
         it != std::sregex_iterator(); ++it) {
        const std::smatch &m = *it;
        if (!m[1].matched) {
            ++page;
            continue;
        }
        std::string text = m[5];
        static const std::pair<const char *, const char *> entities[] = { { "&lt;", "<" },
            { "&gt;", ">" }, { "&quot;", "\"" }, { "&apos;", "'" }, { "&amp;", "&" } };
        for (const auto &[entity, character] : entities) {
            for (std::size_t at; (at = text.find(entity)) != std::string::npos;)
                text.replace(at, std::strlen(entity), character);
        }
        words.push_back(
            { page, text, std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]) });
    }
    return words;
}

// A page as poppler paints it, pixel by pixel from the top left corner.
struct Picture
{
    struct Pixel
    {
        int red = 0;
        int green = 0;
        int blue = 0;
        bool operator==(const Pixel &) const = default;
    };

    int width = 0;
    int height = 0;
    std::string rgb; // three bytes a pixel, row after row

    Pixel at(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            throw std::out_of_range("pixel " + std::to_string(x) + "," + std::to_string(y)
                + " outside a picture of " + std::to_string(width) + "x" + std::to_string(height));
        const std::size_t i = (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3;
        return { static_cast<unsigned char>(rgb[i]), static_cast<unsigned char>(rgb[i + 1]),
            static_cast<unsigned char>(rgb[i + 2]) };
    }
};

// Page `page` (from 1) painted at `dpi` pixels an inch: at 72 a pixel is a point.
inline Picture renderPage(const std::string &pdf, int page, int dpi = 72)
{
    const std::string ppm = runTool({ "pdftoppm", "-r", std::to_string(dpi), "-f",
                                        std::to_string(page), "-l", std::to_string(page), pdf })
                                .out;
    // "P6", width, height, the largest value, each after white space, then one white space.
    std::istringstream header(ppm);
    std::string magic;
    int maximum = 0;
    Picture picture;
    header >> magic >> picture.width >> picture.height >> maximum;
    const std::streamoff start = header.tellg();
    const std::size_t bytes = std::size_t(picture.width) * std::size_t(picture.height) * 3;
    if (magic != "P6" || maximum != 255 || start < 0
        || ppm.size() != std::size_t(start) + 1 + bytes)
        throw std::runtime_error("pdftoppm wrote no picture of page " + std::to_string(page));
    picture.rgb = ppm.substr(std::size_t(start) + 1);
    return picture;
}

} // namespace tarnelle::readback
