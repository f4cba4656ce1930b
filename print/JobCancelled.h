#pragma once

#include <stdexcept>
#include <string>

namespace tarnelle::print {

// A print job that stopped part way: nothing of it reaches paper or stays on disk. The message
// says so, with the reason that stopped it.
class JobCancelledError : public std::runtime_error
{
public:
    explicit JobCancelledError(const std::string &reason)
        : std::runtime_error("The print job was cancelled: " + reason)
    { }
};

// The user stopped the job: it ends as a failed one does, but there is nothing to explain.
class JobStoppedError : public JobCancelledError
{
public:
    JobStoppedError()
        : JobCancelledError("the user stopped it.")
    { }
};

} // namespace tarnelle::print
