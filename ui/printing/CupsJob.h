#pragma once

#include "print/writers/ByteSink.h"

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct cups_dest_s;

namespace tarnelle::ui {

// A queue the print server knows, as it described the queue when it was looked up. A job on it
// needs no second look-up, so a job, its measuring pass and the preview ask the server once.
class CupsQueue
{
public:
    // Null when the server does not know `printer`; a name may carry an instance:
    // "queue/instance".
    static std::shared_ptr<const CupsQueue> find(const std::string &printer);
    ~CupsQueue();
    CupsQueue(const CupsQueue &) = delete;
    CupsQueue &operator=(const CupsQueue &) = delete;

    const std::string &name() const { return m_name; }

private:
    friend class CupsJob;
    CupsQueue(std::string name, cups_dest_s *dest);

    std::string m_name;
    cups_dest_s *m_dest;
};

// How many times the program has looked a queue up on the print server: what tests count to
// see that a job asks once.
std::size_t cupsQueueLookUps();

// What a CUPS queue takes without converting it.
enum class PrinterLanguage { PostScript, Pdf };

struct CupsJobOptions
{
    int copies = 1;
    bool collate = true;
    std::string media; // paper name ("A4", "Letter"); empty: the queue's default
    std::string sides; // "one-sided", "two-sided-long-edge", ...; empty: the queue's default
    std::vector<std::pair<std::string, std::string>> other; // as the print dialog set them
};

// One job on a CUPS queue, streamed to the server as it is written: neither memory nor a
// temporary file holds the whole document. A job not finished when it is destroyed (an error,
// a changed file) is cancelled on the server, so nothing of it is printed.
class CupsJob : public print::ByteSink
{
public:
    // Connects to the server and reads the queue's description. Throws std::runtime_error
    // when the server cannot be reached.
    explicit CupsJob(std::shared_ptr<const CupsQueue> queue);
    ~CupsJob() override;
    CupsJob(const CupsJob &) = delete;
    CupsJob &operator=(const CupsJob &) = delete;

    // From the queue's own description: PostScript where its driver takes PostScript as it is,
    // PDF otherwise.
    PrinterLanguage language() const { return m_language; }

    // Creates the job and opens its document in the queue's language.
    void begin(const std::string &title, const CupsJobOptions &options);
    void write(std::string_view bytes) override;
    // The document is complete: the server may print it.
    void finish();
    int jobId() const { return m_jobId; }

private:
    void cancel() noexcept;
    PrinterLanguage findLanguage();

    struct Private;
    std::unique_ptr<Private> d;
    PrinterLanguage m_language = PrinterLanguage::Pdf;
    int m_jobId = 0;
    bool m_documentOpen = false;
    bool m_finished = false;
    std::string m_buffer;
};

} // namespace tarnelle::ui
