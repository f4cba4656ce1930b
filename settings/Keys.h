#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <variant>

namespace tarnelle::settings {

// A key's kind is its type, so that IniFile's overloads read and write each key only with its
// own encoding: a flag can't be written as text by mistake.
struct FlagKey
{
    std::string_view section;
    std::string_view name;
    bool defaultValue;
};

struct TextKey
{
    std::string_view section;
    std::string_view name;
    std::string_view defaultValue;
};

struct IntegerKey
{
    std::string_view section;
    std::string_view name;
    std::int32_t defaultValue;
};

using AnyKey = std::variant<FlagKey, TextKey, IntegerKey>;

namespace keys {

inline constexpr std::string_view FileName = "quendle.ini";

inline constexpr FlagKey ShowFixedPitchOnly { "Options", "Show Fixed Pitch Only", true };
inline constexpr FlagKey UseMainframeControlCodes { "Options", "Use Mainframe Control Codes",
    true };
inline constexpr FlagKey PrintLineNumbers { "Options", "Print Line Numbers", false };
// Only this exact text selects portrait; anything else that is present means landscape.
inline constexpr TextKey DefaultOrientation { "Options", "Default Orientation", "Portrait" };
inline constexpr std::string_view Portrait = "Portrait";
inline constexpr std::string_view Landscape = "Landscape";

// Screen pixels of the main window's outer frame.
inline constexpr IntegerKey Left { "Position", "Left", 100 };
inline constexpr IntegerKey Top { "Position", "Top", 100 };
inline constexpr IntegerKey Height { "Position", "Height", 300 };
inline constexpr IntegerKey Width { "Position", "Width", 500 };

inline constexpr TextKey FontName { "Font", "Font Name", "Courier New" };
inline constexpr IntegerKey FontSize { "Font", "Font Size", 8 }; // points
inline constexpr TextKey FontStyle { "Font", "Font Style", "Regular" };

// The directory of the file last opened, with its trailing separator; empty when none was.
inline constexpr TextKey PathName { "Path", "Path Name", "" };

// Page set-up, a section of its own after the four above. Fit is one of the three names below:
// Width scales the print font down so the widest line fits the page, Page so that each report
// page also prints on a sheet of its own; a text that is none of them reads as None. The
// header and footer parts hold the codes &f, &p, &P, &d, &t and && (UTF-8). Empty parts print
// no header or footer.
inline constexpr TextKey Fit { "Page Setup", "Fit", "None" };
inline constexpr std::string_view FitNone = "None";
inline constexpr std::string_view FitWidthName = "Width";
inline constexpr std::string_view FitPage = "Page";
// What earlier versions wrote instead of Fit: read only from a file without Fit, never written.
inline constexpr FlagKey FitWidth { "Page Setup", "Fit Width", false };
inline constexpr TextKey HeaderLeft { "Page Setup", "Header Left", "" };
inline constexpr TextKey HeaderCentre { "Page Setup", "Header Centre", "" };
inline constexpr TextKey HeaderRight { "Page Setup", "Header Right", "" };
inline constexpr TextKey FooterLeft { "Page Setup", "Footer Left", "" };
inline constexpr TextKey FooterCentre { "Page Setup", "Footer Centre", "" };
inline constexpr TextKey FooterRight { "Page Setup", "Footer Right", "" };
// The paper chosen in Print Setup: a standard size by its name ("A4", "Letter") or
// "WIDTHxHEIGHTmm"; empty when none was chosen, and then the margins below are not used either.
// The margins are in hundredths of a millimetre, on the page as it stands upright.
inline constexpr TextKey PaperSize { "Page Setup", "Paper Size", "" };
inline constexpr IntegerKey LeftMargin { "Page Setup", "Left Margin", 0 };
inline constexpr IntegerKey TopMargin { "Page Setup", "Top Margin", 0 };
inline constexpr IntegerKey RightMargin { "Page Setup", "Right Margin", 0 };
inline constexpr IntegerKey BottomMargin { "Page Setup", "Bottom Margin", 0 };

// How column 1 prints while Use Mainframe Control Codes is on is chosen for each file, and kept
// in its entry of Recent Formats under one of the four names below, in any letter case: Auto
// takes a host file's own kind of codes and Basic for a text file. A file without an entry, or
// with one of an earlier version, reads as Auto. (Earlier versions wrote one Carriage Control
// for every file into this section; it is no longer read.)
inline constexpr std::string_view CarriageControlAuto = "Auto";
inline constexpr std::string_view CarriageControlBasic = "Basic";
inline constexpr std::string_view CarriageControlAsa = "ASA";
inline constexpr std::string_view CarriageControlMachine = "Machine";
inline constexpr std::array CarriageControlNames { CarriageControlAuto, CarriageControlBasic,
    CarriageControlAsa, CarriageControlMachine };
// The form that ASA and machine codes print on for a file with no form of its own, a section of
// its own after the page set-up: its length in lines (10 to 255) and its channels as
// "channel:line" pairs; a value out of range or not such a list reads as the default.
inline constexpr IntegerKey FormLines { "Report Format", "Form Lines", 66 };
inline constexpr int FormLinesMin = 10;
inline constexpr int FormLinesMax = 255;
inline constexpr TextKey Channels { "Report Format", "Channels",
    "1:1,2:7,3:13,4:19,5:25,6:31,7:37,8:43,10:49,11:55,12:61,9:63" };
// The banded (greenbar) paper every job prints on: its tint, one of the names below in any
// letter case ("Gray" too), a text that is none of them reading as None; and the lines of a band
// (1 to 10), a value out of range reading as the default. Show Bands in View bands the main
// view's rows the same way.
inline constexpr TextKey Bands { "Report Format", "Bands", "None" };
inline constexpr std::string_view BandsNone = "None";
inline constexpr std::string_view BandsGreen = "Green";
inline constexpr std::string_view BandsBlue = "Blue";
inline constexpr std::string_view BandsGrey = "Grey";
inline constexpr IntegerKey BandLines { "Report Format", "Band Lines", 3 };
inline constexpr int BandLinesMin = 1;
inline constexpr int BandLinesMax = 10;
inline constexpr FlagKey ShowBandsInView { "Report Format", "Show Bands in View", false };

// Every key, in the order the file is written: a file written from nothing by writing these in
// turn has its sections and keys in this order.
inline constexpr std::array<AnyKey, 29> all {
    ShowFixedPitchOnly,
    UseMainframeControlCodes,
    PrintLineNumbers,
    DefaultOrientation,
    Left,
    Top,
    Height,
    Width,
    FontName,
    FontSize,
    FontStyle,
    PathName,
    Fit,
    HeaderLeft,
    HeaderCentre,
    HeaderRight,
    FooterLeft,
    FooterCentre,
    FooterRight,
    PaperSize,
    LeftMargin,
    TopMargin,
    RightMargin,
    BottomMargin,
    FormLines,
    Channels,
    Bands,
    BandLines,
    ShowBandsInView,
};

// The format chosen for each of the last files the user chose one for, newest first: keys
// "File1" to "File50", each "<encoding>|<records>|<control>|<form>|<path>" (the path last, so it
// may hold "|" and "="; earlier versions wrote "<encoding>|<records>|<path>"). A section of its own
// after the keys above, written only once a choice was made; see RecentFormats.h.
inline constexpr std::string_view RecentFormatsSection = "Recent Formats";
inline constexpr std::string_view RecentFormatsKeyPrefix = "File";
inline constexpr int RecentFormatsCount = 50;

} // namespace keys

} // namespace tarnelle::settings
