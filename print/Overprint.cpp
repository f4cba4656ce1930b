/*
 * Works out which records share a printed line and merges their text into one row. rowKind() looks
 * back from a record to see whether it prints over an earlier one, while overprintsOf() walks
 * forward from a base record to collect those that print over it. mergeRow() then lays such texts
 * over the base's. No state is kept between calls: both searches read codes through the caller's
 * reader.
 */
#include "print/Overprint.h"

namespace tarnelle::print {

namespace {

// An empty record under machine codes prints an empty line, single-spaced, as the job does.
MachineCode machineOf(const RecordCode &code)
{
    return code.present ? machineCode(code.byte) : MachineCode {};
}

bool isOverprintCode(const RecordCode &code)
{
    return code.present && asaMove(code.character) == CarriageMove::space(0);
}

bool keepsCarriage(const MachineCode &machine)
{
    return machine.kind == MachineCode::Kind::Write && machine.move == CarriageMove::space(0);
}

// Whether the last write before record `index` left the carriage on its line. No-operation
// and page-mode records leave the carriage where it is, so they are looked through; a record
// that moves it at once ends the chain.
bool followsWriteWithoutSpace(const CodeReader &code, std::size_t index)
{
    std::size_t silent = 0;
    // The decrement follows the test, so the walk starts at the record before `index`, and index 0
    // returns false without a read.
    for (std::size_t at = index; at-- > 0;) {
        const MachineCode machine = machineOf(code(at));
        switch (machine.kind) {
        case MachineCode::Kind::Write:
            return keepsCarriage(machine);
        case MachineCode::Kind::Immediate:
            return false;
        case MachineCode::Kind::NoOperation:
        case MachineCode::Kind::PageMode:
            // Sixteen silent records are stepped over and the seventeenth ends the search;
            // overprintsOf() counts the same way going forward.
            if (++silent > kMaxSilentRun)
                return false;
            break;
        }
    }
    return false;
}

bool isBlank(char16_t c)
{
    return c == u' ';
}

bool isSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}

bool isHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool isLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Whether the row has a blank (or nothing yet) at `column`.
bool blankAt(const MergedRow &row, std::size_t column)
{
    return column >= row.text.size() || isBlank(row.text[column]);
}

void put(MergedRow &row, std::size_t column, char16_t c)
{
    // Writing column 5 of a three-unit row makes it six long, with blanks at 3 and 4.
    if (column >= row.text.size())
        row.text.resize(column + 1, u' ');
    row.text[column] = c;
}

void underline(MergedRow &row, std::size_t column)
{
    // The flags start empty and can lag behind text that has grown, so they must catch up before
    // being indexed.
    if (row.underlined.size() < row.text.size())
        row.underlined.resize(row.text.size(), false);
    row.underlined[column] = true;
}

// One overprint record's text after its code column, over the row.
void overlay(MergedRow &row, std::u16string_view record)
{
    for (std::size_t column = 1; column < record.size(); ++column) {
        const char16_t over = record[column];
        if (isHighSurrogate(over) && column + 1 < record.size()
            && isLowSurrogate(record[column + 1])) {
            // Both halves go in together or not at all, so a pair is never split.
            if (blankAt(row, column) && blankAt(row, column + 1)) {
                put(row, column, over);
                put(row, column + 1, record[column + 1]);
            }
            // With the loop's own step this passes the low half, which must not be handled alone.
            ++column;
            continue;
        }
        // A blank leaves what is under it, and a surrogate without its partner is dropped.
        if (isBlank(over) || isSurrogate(over))
            continue;
        if (blankAt(row, column)) {
            put(row, column, over);
            continue;
        }
        const char16_t under = row.text[column];
        if (isSurrogate(under))
            continue;
        // An underscore over an underscore matches neither branch and stays a plain underscore.
        if (over == u'_' && under != u'_') {
            underline(row, column);
        } else if (under == u'_' && over != u'_') {
            // The letter replaces the underscore, so a later record sees a letter here: "_", then
            // "A", then "B" leaves an underlined "A".
            row.text[column] = over;
            underline(row, column);
        }
    }
}

} // namespace

RowKind rowKind(ControlMode mode, const CodeReader &code, std::size_t index)
{
    switch (mode) {
    case ControlMode::None:
    case ControlMode::Basic:
        return RowKind::Prints;
    case ControlMode::Asa:
        return index > 0 && isOverprintCode(code(index)) ? RowKind::Overprints : RowKind::Prints;
    case ControlMode::Machine:
        break;
    }
    if (machineOf(code(index)).kind != MachineCode::Kind::Write)
        return RowKind::Silent;
    return followsWriteWithoutSpace(code, index) ? RowKind::Overprints : RowKind::Prints;
}

std::vector<std::size_t> overprintsOf(
    ControlMode mode, const CodeReader &code, std::size_t base, std::size_t count)
{
    std::vector<std::size_t> run;
    if (!printsOnForms(mode) || base >= count || rowKind(mode, code, base) != RowKind::Prints)
        return run;
    if (mode == ControlMode::Asa) {
        for (std::size_t at = base + 1; at < count && run.size() < kMaxOverprints; ++at) {
            if (!isOverprintCode(code(at)))
                break;
            run.push_back(at);
        }
        return run;
    }
    // True while the carriage is still on the base's line, so that the next write joins the run.
    bool pending = keepsCarriage(machineOf(code(base)));
    std::size_t silent = 0;
    for (std::size_t at = base + 1; pending && at < count && run.size() < kMaxOverprints; ++at) {
        const MachineCode machine = machineOf(code(at));
        switch (machine.kind) {
        case MachineCode::Kind::Write:
            run.push_back(at);
            // The write just added decides whether another may follow: after a base that spaces 0,
            // writes spacing 0 and then 1 both join, and the second ends the run.
            pending = keepsCarriage(machine);
            silent = 0;
            break;
        case MachineCode::Kind::Immediate:
            pending = false;
            break;
        case MachineCode::Kind::NoOperation:
        case MachineCode::Kind::PageMode:
            if (++silent > kMaxSilentRun)
                pending = false;
            break;
        }
    }
    return run;
}

MergedRow mergeRow(std::u16string_view base, const std::vector<std::u16string_view> &overprints)
{
    MergedRow row;
    row.text = base;
    // Filling past the end pads with blanks: an empty base record gets a blank code column.
    for (const std::u16string_view record : overprints)
        overlay(row, record);
    // Later records may have lengthened the text after the last underline; this restores one flag
    // for each code unit.
    if (!row.underlined.empty())
        row.underlined.resize(row.text.size(), false);
    return row;
}

} // namespace tarnelle::print
