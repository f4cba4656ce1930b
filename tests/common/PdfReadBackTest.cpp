// The read-back helper's own promises, on which every read-back test leans: a failing tool fails
// the test with its error, a file name reaches the tool as it is, and a tool that writes much to
// both of its outputs cannot stall the test.

#include "PdfReadBack.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>

#include <unistd.h>

using namespace tarnelle;
namespace fs = std::filesystem;

TEST(PdfReadBack, AFailingToolThrowsWithItsError)
{
    const struct
    {
        const char *what;
        std::function<void()> run;
        const char *message;
    } cases[] = {
        { "pdfinfo of no file", [] { readback::pdfPageCount("/no/such folder/report.pdf"); },
            "Couldn't open file '/no/such folder/report.pdf'" },
        { "pdftotext of no file", [] { readback::pdfText("/no/such folder/report.pdf"); },
            "Couldn't open file '/no/such folder/report.pdf'" },
        { "no such program", [] { readback::runTool({ "tarnelle-no-such-tool" }); },
            "tarnelle-no-such-tool: cannot start" },
        { "killed",
            [] {
                readback::runTool({ "sh", "-c", "kill -9 $$" });
            },
            "killed by signal 9" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.run();
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error &e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(PdfReadBack, FileNamesReachTheToolAsTheyAre)
{
    const fs::path dir
        = fs::temp_directory_path() / ("tarnelle-readback-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path odd = dir / "a b'$(touch shell-ran)\";.txt";
    std::ofstream(odd) << "as written";
    EXPECT_EQ(readback::runTool({ "cat", odd.string() }).out, "as written");
    EXPECT_FALSE(fs::exists(dir / "shell-ran"));
    EXPECT_FALSE(fs::exists("shell-ran"));
    fs::remove_all(dir);
}

TEST(PdfReadBack, BothOutputsAreReadInFull)
{
    // More than a pipe holds, on each output: read one after the other, the tool would stall.
    const readback::ToolOutput output = readback::runTool({ "sh", "-c",
        "head -c 300000 /dev/zero | tr '\\0' o; head -c 300000 /dev/zero | tr '\\0' e >&2; "
        "head -c 300000 /dev/zero | tr '\\0' o" });
    EXPECT_EQ(output.out, std::string(600000, 'o'));
    EXPECT_EQ(output.err, std::string(300000, 'e'));
}
