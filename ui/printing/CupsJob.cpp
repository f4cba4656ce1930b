/*
 * Looks up CUPS queues and streams one print job to the server over a connection opened for that
 * job. A job borrows the destination from the queue it is given, settles the document language
 * while it is constructed, and then expects begin(), write() calls and finish() in that order.
 * Bytes gather in m_buffer and leave in chunks, while m_jobId, m_documentOpen and m_finished
 * record how far the job has come. A failing step throws std::runtime_error, and the destructor
 * reads m_finished and m_jobId to decide whether a job must be cancelled.
 */
#include "ui/printing/CupsJob.h"

#include <cups/cups.h>

#include <atomic>
#include <cstdio>
#include <sstream>
#include <stdexcept>

namespace tarnelle::ui {

namespace {

// write() holds bytes back until this many, 65,536, have gathered, so that small writes do not
// each become a network call.
constexpr std::size_t kChunk = std::size_t(64) * 1024;

// CUPS keeps only its latest error, so this must be called before another CUPS call replaces the
// text.
std::string lastError()
{
    const char *text = cupsLastErrorString();
    return text && *text ? std::string(text) : std::string("unknown error");
}

std::atomic<std::size_t> lookUps { 0 };

// A queue name may carry an instance: "queue/instance".
cups_dest_t *namedDest(const std::string &printer)
{
    // Counted before the server answers, so a look-up that finds nothing counts too.
    ++lookUps;
    // "lab/draft" gives the name "lab" and the instance "draft". Without a slash the position is
    // npos, substr() returns the whole name, and the instance is passed as null.
    const auto slash = printer.find('/');
    const std::string name = printer.substr(0, slash);
    const std::string instance
        = slash == std::string::npos ? std::string() : printer.substr(slash + 1);
    return cupsGetNamedDest(
        CUPS_HTTP_DEFAULT, name.c_str(), instance.empty() ? nullptr : instance.c_str());
}

// Connects in blocking mode and gives up after 30,000 ms. The result is null on failure; otherwise
// the caller owns it and closes it with httpClose().
http_t *connectToServer()
{
    return httpConnect2(
        cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
}

} // namespace

CupsQueue::CupsQueue(std::string name, cups_dest_s *dest)
    : m_name(std::move(name))
    , m_dest(dest)
{ }

CupsQueue::~CupsQueue()
{
    // The look-up allocated a single destination, which the queue owns; jobs hold the queue by
    // shared pointer, so this runs after the last of them.
    cupsFreeDests(1, m_dest);
}

std::shared_ptr<const CupsQueue> CupsQueue::find(const std::string &printer)
{
    // An empty name never reaches the server and does not count as a look-up.
    if (printer.empty())
        return nullptr;
    cups_dest_t *dest = namedDest(printer);
    if (!dest)
        return nullptr;
    // The constructor is private, so std::make_shared cannot be used here.
    return std::shared_ptr<const CupsQueue>(new CupsQueue(printer, dest));
}

std::size_t cupsQueueLookUps()
{
    return lookUps;
}

// Owns the connection and the destination info but only borrows dest, which stays valid because
// queue is held beside it. Its destructor also cleans up when the CupsJob constructor throws, a
// case in which ~CupsJob() does not run.
struct CupsJob::Private
{
    std::shared_ptr<const CupsQueue> queue;
    std::string printer;
    cups_dest_t *dest = nullptr;
    http_t *http = nullptr;
    cups_dinfo_t *info = nullptr;
    std::string resource;

    Private() = default;
    Private(const Private &) = delete;
    Private &operator=(const Private &) = delete;
    ~Private()
    {
        if (info)
            cupsFreeDestInfo(info);
        if (http)
            httpClose(http);
    }
};

CupsJob::CupsJob(std::shared_ptr<const CupsQueue> queue)
    : d(std::make_unique<Private>())
{
    // The queue must not be null: it is dereferenced at once.
    d->queue = std::move(queue);
    d->printer = d->queue->name();
    d->dest = d->queue->m_dest;
    // The print server the program talks to knows every queue it lists, remote ones included,
    // and takes their jobs; a connection of the job's own carries the document.
    d->http = connectToServer();
    if (!d->http)
        throw std::runtime_error(
            "Cannot reach the printer " + d->printer + ": " + lastError() + ".");
    // The destination's name leaves the instance out, so "lab/draft" gives /printers/lab, and its
    // PPD is asked for as /printers/lab.ppd.
    d->resource = std::string("/printers/") + d->dest->name;
    d->info = cupsCopyDestInfo(d->http, d->dest);
    // Comes last because it needs the connection, the resource and the info. A null info only
    // means that the format list cannot be asked for.
    m_language = findLanguage();
}

CupsJob::~CupsJob()
{
    if (!m_finished)
        cancel();
}

PrinterLanguage CupsJob::findLanguage()
{
    // A queue with a PPD says how it converts what it gets: a PostScript PPD has no filter at
    // all, or passes PostScript through as it is ("-"). A driverless queue has no PPD and says
    // which formats the printer itself takes.
    std::FILE *ppd = std::tmpfile();
    bool havePpd = false;
    bool postScript = true;
    if (ppd && !d->resource.empty()) {
        const std::string path = d->resource + ".ppd";
        if (cupsGetFd(d->http, path.c_str(), fileno(ppd)) == HTTP_STATUS_OK) {
            havePpd = true;
            // The download moved the file offset that the stream shares with its descriptor;
            // without this, reading would start at the end and find no filters.
            std::rewind(ppd);
            char line[1024];
            while (std::fgets(line, sizeof line, ppd)) {
                const std::string text(line);
                const bool filter2 = text.rfind("*cupsFilter2:", 0) == 0;
                if (!filter2 && text.rfind("*cupsFilter:", 0) != 0)
                    continue;
                // After the colon, cupsFilter holds "source cost program", and cupsFilter2 has a
                // destination type before the cost. From "application/vnd.cups-postscript 0 -" the
                // last field is read as -" and becomes - once its closing quote is dropped.
                std::istringstream fields(text.substr(text.find(':') + 1));
                std::string source, destination, cost, program;
                fields >> std::ws;
                if (fields.peek() == '"')
                    fields.get();
                fields >> source;
                if (filter2)
                    fields >> destination;
                fields >> cost >> program;
                if (!program.empty() && program.back() == '"')
                    program.pop_back();
                if (source == "application/vnd.cups-postscript" && program == "-")
                    continue; // PostScript passes through
                // One filter that converts is enough to choose PDF; a PPD without filter lines
                // leaves the flag true.
                postScript = false;
            }
        }
    }
    if (ppd)
        std::fclose(ppd);
    if (havePpd)
        return postScript ? PrinterLanguage::PostScript : PrinterLanguage::Pdf;

    bool pdf = false;
    bool ps = false;
    if (ipp_attribute_t *formats
        = d->info ? cupsFindDestSupported(d->http, d->dest, d->info, "document-format") : nullptr) {
        for (int i = 0; i < ippGetCount(formats); ++i) {
            const std::string format = ippGetString(formats, i, nullptr);
            pdf = pdf || format == "application/pdf";
            ps = ps || format == "application/postscript";
        }
    }
    // PostScript is chosen only when it is listed and PDF is not; both, neither or no list at all
    // give PDF.
    return ps && !pdf ? PrinterLanguage::PostScript : PrinterLanguage::Pdf;
}

void CupsJob::begin(const std::string &title, const CupsJobOptions &options)
{
    cups_option_t *list = nullptr;
    int count = 0;
    // These go in first because cupsAddOption() replaces the value of a name already in the list,
    // so the copies, media and sides added below win.
    for (const auto &[name, value] : options.other)
        count = cupsAddOption(name.c_str(), value.c_str(), count, &list);
    if (options.copies > 1) {
        count = cupsAddOption("copies", std::to_string(options.copies).c_str(), count, &list);
        // Collation is given both as an IPP attribute and as the PPD option Collate; media and
        // PageSize below are paired in the same way.
        count = cupsAddOption("multiple-document-handling",
            options.collate ? "separate-documents-collated-copies"
                            : "separate-documents-uncollated-copies",
            count, &list);
        count = cupsAddOption("Collate", options.collate ? "True" : "False", count, &list);
    }
    if (!options.media.empty()) {
        count = cupsAddOption("media", options.media.c_str(), count, &list);
        count = cupsAddOption("PageSize", options.media.c_str(), count, &list);
    }
    if (!options.sides.empty())
        count = cupsAddOption("sides", options.sides.c_str(), count, &list);

    const ipp_status_t created
        = cupsCreateDestJob(d->http, d->dest, d->info, &m_jobId, title.c_str(), count, list);
    // Freed before the status is checked, so the throw below does not leak the list.
    cupsFreeOptions(count, list);
    // Statuses up to this one are successes, including those with ignored or conflicting options.
    // Once past this check the job exists on the server, and a later failure leaves it for the
    // destructor to cancel.
    if (created > IPP_STATUS_OK_CONFLICTING || m_jobId <= 0)
        throw std::runtime_error(
            "The printer " + d->printer + " did not take the job: " + lastError() + ".");
    const char *format
        = m_language == PrinterLanguage::PostScript ? "application/postscript" : "application/pdf";
    // The final 1 marks the job's last document; HTTP_STATUS_CONTINUE means the server is ready
    // for its data.
    if (cupsStartDestDocument(
            d->http, d->dest, d->info, m_jobId, title.c_str(), format, 0, nullptr, 1)
        != HTTP_STATUS_CONTINUE)
        throw std::runtime_error(
            "The printer " + d->printer + " did not take the document: " + lastError() + ".");
    m_documentOpen = true;
    m_buffer.reserve(kChunk);
}

void CupsJob::write(std::string_view bytes)
{
    if (!m_documentOpen)
        throw std::runtime_error("The print job for " + d->printer + " is not open.");
    m_buffer.append(bytes);
    if (m_buffer.size() < kChunk)
        return;
    // The whole buffer goes out, not just one chunk's worth: 40,000 bytes wait, and 30,000 more
    // make 70,000, all sent together. Emptying m_buffer before the send keeps a failed chunk from
    // being sent again.
    const std::string chunk = std::move(m_buffer);
    m_buffer.clear();
    if (cupsWriteRequestData(d->http, chunk.data(), chunk.size()) != HTTP_STATUS_CONTINUE)
        throw std::runtime_error(
            "The print server stopped taking the job for " + d->printer + ": " + lastError() + ".");
}

void CupsJob::finish()
{
    if (!m_documentOpen)
        return;
    if (!m_buffer.empty()
        && cupsWriteRequestData(d->http, m_buffer.data(), m_buffer.size()) != HTTP_STATUS_CONTINUE)
        throw std::runtime_error(
            "The print server stopped taking the job for " + d->printer + ": " + lastError() + ".");
    m_buffer.clear();
    // Cleared before the server's verdict, so a second finish() does nothing; m_finished is set
    // only on success, so a refused document is still cancelled by the destructor.
    m_documentOpen = false;
    if (cupsFinishDestDocument(d->http, d->dest, d->info) > IPP_STATUS_OK_CONFLICTING)
        throw std::runtime_error(
            "The printer " + d->printer + " did not take the document: " + lastError() + ".");
    m_finished = true;
}

void CupsJob::cancel() noexcept
{
    if (m_jobId <= 0)
        return;
    // The document's request is cut off with its connection; the job itself is cancelled
    // through the program's usual connection to the server.
    if (d->http) {
        httpClose(d->http);
        // Cleared so that ~Private() does not close the connection a second time.
        d->http = nullptr;
    }
    cupsCancelDestJob(CUPS_HTTP_DEFAULT, d->dest, m_jobId);
}

} // namespace tarnelle::ui
