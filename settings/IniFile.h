#pragma once

// The settings file in the INI layout: "[Section]" lines, each followed by "key=value" entries.
//
// There is no cached copy: every read opens and parses the file, every write rewrites it, so a
// file edited by hand while the program runs is read as it is, and there is nothing to flush.
//
// How a line is read:
//  - Lines end at "\r\n", "\n" or a lone "\r". Blanks are spaces and tabs.
//  - A line whose first non-blank character is ";" or "#" is a comment.
//  - A line whose first non-blank character is "[" and that holds a "]" starts a section; its
//    name lies between the "[" and the first "]", blanks around it trimmed. Text after the "]"
//    is ignored.
//  - Any other line with an "=" and a non-blank key before it is an entry. Its key is the text
//    before the first "=", its value the text after it to the end of the line, each with its
//    surrounding blanks trimmed: "Left = 100 " reads as key "Left", value "100". A read
//    returns at most the value's first 1023 characters.
//  - Quotation marks are not special: Name="Courier New" reads with its quotes.
//  - A line without "=" (or with nothing before it) is not an entry; it is kept as it is.
//    Lines before the first section belong to none and can't be read.
//  - Section and key names match without regard to ASCII letter case; the names asked for are
//    trimmed like the file's. Where a section or a key appears twice, only the first counts,
//    for reading and for writing; a key that is only in a later copy of its section is missing.
//  - Bytes are kept as they are: the file is 8-bit text in no particular encoding, and NUL
//    bytes, binary garbage and very long lines are simply parts of lines.
//
// How a write changes the file, leaving every other byte as it was:
//  - An existing key keeps its line, its spelling of the key and the blanks up to its value;
//    only the value (and any blanks after it) is replaced.
//  - A missing key gets a new line after the last line of its section that is not blank and not
//    a comment, so trailing blank lines and a comment heading the next section stay where they
//    are. A missing section is added at the end of the file, a missing file is created.
//  - New lines use the file's line ends (those of its first line end), or the platform's for a
//    file that has none: "\r\n" on Windows, "\n" elsewhere.
//  - A value is written as given; blanks at either end are therefore lost on the next read.
//  - A write that would leave the file unchanged doesn't touch it.
//  - Every change replaces the whole file atomically (see AtomicFile.h): a failure at any point,
//    a full disk or a crash leaves either the old file or the new one, never a part of either.
//
// Failures: reading never fails; a file that is missing or can't be read gives the defaults. A
// write that can't be carried out throws WriteError. That includes a file that exists but can't
// be read (no permission, a directory in its place): its contents are unknown, so rewriting it
// would replace whatever it holds by the one key being written. It also includes names and
// values that the layout can't hold: line breaks anywhere, "]" in a section name, "=" in a key
// or a key that is empty or starts like a section or a comment.

#include "settings/Keys.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace tarnelle::settings {

class WriteError : public std::runtime_error
{
public:
    explicit WriteError(const std::string &fileName);
};

class IniFile
{
public:
    explicit IniFile(std::string fileName);

    const std::string &fileName() const { return m_fileName; }

    std::string readString(
        std::string_view section, std::string_view key, std::string_view defaultValue) const;
    void writeString(std::string_view section, std::string_view key, std::string_view value);

    // Integers follow parseInteger (IntegerRules.h); an unreadable text gives the default.
    // They are written in decimal, with "-" for negative values.
    int readInteger(std::string_view section, std::string_view key, int defaultValue) const;
    void writeInteger(std::string_view section, std::string_view key, int value);

    // Flags are integers: any value other than 0 is on. They are written as "1" and "0".
    bool readBool(std::string_view section, std::string_view key, bool defaultValue) const;
    void writeBool(std::string_view section, std::string_view key, bool value);

    // The program's own keys, each read with its own default and kind.
    std::string readString(const TextKey &key) const;
    void writeString(const TextKey &key, std::string_view value);
    int readInteger(const IntegerKey &key) const;
    void writeInteger(const IntegerKey &key, int value);
    bool readBool(const FlagKey &key) const;
    void writeBool(const FlagKey &key, bool value);

private:
    std::string m_fileName;
};

} // namespace tarnelle::settings
