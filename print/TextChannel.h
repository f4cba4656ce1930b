#pragma once

#include "document/Encoding.h"

#include <string_view>

namespace tarnelle::print {

// A text output bound to a printer. It takes two things apart: the document's text, bytes in the
// document's encoding, and the job's own steering (its line ends and page breaks), which come as
// calls. A record may hold any byte, and in EBCDIC the bytes of "\n" and "\f" are letters: were
// the job's steering written as bytes, a code page could mistake it and a record could fake it.
// Each write reaches the printer when it returns.
class TextChannel
{
public:
    virtual ~TextChannel() = default;
    // The document's text. A tab and a form feed act as they do in a text file; every other
    // character is drawn, a line feed, carriage return or NEL inside a record as the
    // replacement mark (the record was one line on the host, and stays one line on paper).
    virtual void write(std::string_view text) = 0;
    // Down to the start of the next line.
    virtual void lineFeed() = 0;
    // To the top of the next page.
    virtual void formFeed() = 0;
    // The end of a document line: a line feed, unless the channel wants to tell them apart. On
    // a form the carriage moves only as the codes say: there it is a carriage return.
    virtual void endLine() { lineFeed(); }
    // The carriage motions of a form. Without forms: line feeds, and a form feed for any skip.
    virtual void space(int lines)
    {
        for (int i = 0; i < lines; ++i)
            lineFeed();
    }
    virtual void skipToChannel(int channel)
    {
        (void)channel;
        formFeed();
    }
    // Whether text written now lands on a line that already holds text: the carriage has not
    // moved since the last write. Such a line gets no line number.
    virtual bool overprints() const { return false; }
    // What the bytes given to write() are read in.
    virtual document::Encoding encoding() const = 0;

    void writeLine(std::string_view text)
    {
        write(text);
        endLine();
    }
};

} // namespace tarnelle::print
