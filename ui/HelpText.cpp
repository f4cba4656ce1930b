/*
 * Holds the whole help text as one string constant and hands it out as a QString. The compiler
 * joins the adjacent literals, so each line must end in its own \n; without it, two lines would
 * run together in the window. The tabs line up the descriptions, assuming stops every eight
 * columns: "[Open]" has 6 characters and needs two tabs to reach column 16, while "[Print Setup]"
 * has 13 and needs one. A new entry has to choose its number of tabs in the same way.
 */
#include "ui/HelpText.h"

namespace tarnelle::ui {

// Lines are kept under 78 characters so the Help window shows them unwrapped in its
// fixed-pitch font.
const char *const kHelpText
    = "Tarnelle prints text files with some control over how they are formatted.\n"
      "It is especially useful for report files downloaded from a host computer.\n"
      "The following is a brief explanation of the menu options:\n"
      "\n"
      "FILE\n"
      "[Open]\t\t- Open a file to print.\n"
      "[Print Setup]\t- Adjust printer settings.\n"
      "[Print]\t\t- Print the current file.\n"
      "[Exit]\t\t- Exit the application.\n"
      "\n"
      "OPTIONS\n"
      "[Font]\n"
      "   - Choose the font used in the display window and for printing.\n"
      "[Show Fixed Pitch Only]\n"
      "   - List only fixed pitch fonts, such as Courier New, in the font dialog.\n"
      "[Portrait Print Orientation]\n"
      "   - Print with the lines running across the short side of the paper.\n"
      "[Landscape Print Orientation]\n"
      "   - Print with the lines running across the long side of the paper.\n"
      "[Headers / Footers]\n"
      "   - <Not yet implemented>\n"
      "[Use Mainframe Control Codes]\n"
      "   - Reports from a mainframe often carry a control code in the first\n"
      "     column of every line. With this option on, Tarnelle obeys the code\n"
      "     and prints the first column as a blank. The supported codes are:\n"
      "     '0' <zero>\t- Advance 1 line before printing.\n"
      "     '-' <dash>\t- Advance 2 lines before printing.\n"
      "     '1' <one>\t- Page break before printing.\n"
      "     Any other characters in the first column will simply print normally.\n"
      "[Print Line Numbers]\n"
      "   - Tarnelle prints a line number at the beginning of every printed line.\n"
      "\n"
      "HELP\n"
      "[Help]\t\t- Show this help window.\n"
      "[About]\t\t- Show the product version number and developer information.\n"
      "\n"
      "The button bar below the menu offers shortcuts to the most used menu\n"
      "features. Rest the mouse pointer on a button to see what it does.\n"
      "\n"
      "Tips:\n"
      " - Text in the display window can be selected with the mouse and copied\n"
      "   to the clipboard with CTRL+C.\n"
      " - The line count in the status bar helps to estimate how many pages a\n"
      "   file will take. For example, \"Courier New (10 point) Regular\" on\n"
      "   8.5 by 11 inch paper gives 69 lines per page in portrait orientation\n"
      "   and 53 lines per page in landscape. The estimate does not count the\n"
      "   effect of control codes or of other fonts.\n"
      "\n"
      "Other features:\n"
      " - Tarnelle remembers all of its settings from one run to the next.\n"
      " - It changes no system settings.\n"
      " - It consists of the one executable file and keeps its settings in an\n"
      "   INI file in the same directory as the executable.\n"
      "\n"
      "Trouble shooting:\n"
      " - A file that does not fully load into the display window, or does not\n"
      "   print completely, may hold characters that cannot be read. Open the\n"
      "   file in a plain text editor and save it again; that usually helps.\n"
      "   This mainly happens with some files downloaded from mainframes.\n";

// Builds a new QString from the constant on every call, so a caller may change its copy without
// affecting the next one. The text is not passed through translation and reads the same in every
// language.
QString helpText()
{
    // Latin-1 maps each byte to one character, which is exact for the plain ASCII used above. A
    // character outside ASCII, stored as several UTF-8 bytes, would come out as several wrong
    // ones; such text needs fromUtf8 here.
    return QString::fromLatin1(kHelpText);
}

} // namespace tarnelle::ui
