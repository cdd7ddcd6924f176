// Issue 1's tables as they were made by hand, byte for byte, before the build made them from
// its folder: what the rules and issue.toml's own keys must give back.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "issue_folder/issue_tables.h"

namespace vz::by_hand {

// Holds the expected values that the tests compare, field by field and in order, with the issue
// read from its folder. Four arrays of titles, a list of menu streams and a list of credit lines
// are constant data; Section picks one title array by its number, counted from 1. Position carries
// meaning throughout: a title's place in its array, a text's index in the menu list and a credit's
// line number are what the comparisons go by, so moving an entry changes the expectation as much
// as editing it.
inline constexpr SectionItem kSection1[] = {
    {10, 15,
     "LanternBBS Source Modifications \xFE"
     " Available thru \xFA"
     "VS\xFA",
     3, 5, 3, ItemAction::kReadArticle, 138, 176},
    {11, 14, "Sysops Changing from LanternBBS to PCBoard [Interviews]", 2, 4, 2,
     ItemAction::kReadArticle, 865, 907},
    {12, 21,
     "Reviews of \xFA"
     "EXE\xFA"
     " Utilities for LanternBBS",
     9, 11, 9, ItemAction::kReadArticle, 908, 947},
    {13, 17, "Boards Rated Highly by Velvet Static [Nice Setups]", 5, 6, 4,
     ItemAction::kReadArticle, 855, 864},
};
// In each row of the four tables the column is the spaces before the title plus 12, and spaces
// before, title and spaces after add up to 61 cells. The third count ends the highlight sooner:
// "When did it all start?" has 22 characters, so 19 + 22 + 20 = 61 cells, of which 19 + 22 + 19 =
// 60 are highlighted. All six titles here highlight 60 cells; a changed title needs its counts
// changed with it.
inline constexpr SectionItem kSection2[] = {
    {10, 27,
     "Who are \xFA"
     "The Velvet Static\xFA"
     " Crew",
     15, 14, 13, ItemAction::kReadArticle, 21, 43},
    {11, 31, "When did it all start?", 19, 20, 19, ItemAction::kReadArticle, 45, 63},
    {12, 13,
     "Becoming a Programmer/Artists for \xFA"
     "The Velvet Static\xFA"
     " Crew",
     1, 2, 1, ItemAction::kReadArticle, 65, 94},
    {13, 20,
     "Getting \xFA"
     "VS\xFA"
     " Files \xFE"
     " Listing of Distro Boards",
     8, 8, 7, ItemAction::kSlideshow, 0, 0},
    {14, 21,
     "Roundwell! 1995 Version v4.1 \xFA"
     " Information",
     9, 10, 9, ItemAction::kInfoPage, 96, 137},
    {15, 24,
     "A Few Words from Grayfern \xFA"
     "VS\xFA"
     " \xFE"
     " 1995",
     12, 12, 11, ItemAction::kReadArticle, 501, 564},
};
// The highlight is 59 cells here, as in sections 1 and 4, except on the last title: 6 + 48 + 6 =
// 60. The Ledgerline title is 57 characters long and reaches 59 with its 2 leading spaces alone,
// hence the 0.
inline constexpr SectionItem kSection3[] = {
    {10, 21,
     "The Twisted Story Behind D/\xB4"
     "Rk Technologies",
     9, 9, 7, ItemAction::kReadArticle, 321, 406},
    {11, 19,
     "Velvet Static Review: Damage #1 \xFE"
     " By: Grayfern",
     7, 8, 6, ItemAction::kReadArticle, 417, 499},
    {12, 16,
     "Velvet Static Review: Legend Pack 01 \xFE"
     " By: Grayfern",
     4, 6, 4, ItemAction::kReadArticle, 566, 682},
    {13, 14,
     "Velvet Static Review: \xFA"
     "VS\xFA"
     " Ledgerline v1.o \xFE"
     " By: Grayfern",
     2, 2, 0, ItemAction::kReadArticle, 684, 740},
    {14, 18,
     "Velvet Static Review: Mop Pack 02 \xFE"
     " By: Grayfern",
     6, 7, 6, ItemAction::kReadArticle, 742, 853},
};
// Article line ranges do not follow the order of sections: the first one here, 177 to 222, starts
// right after section 1's first article, which ends at 176.
inline constexpr SectionItem kSection4[] = {
    {10, 13,
     "\xFA"
     "[Sabotage  BBS  Software]\xFA"
     " Reviewed by Author: Pellucida",
     1, 3, 1, ItemAction::kReadArticle, 177, 222},
    {11, 19,
     "GorseList v2.2 \xFE"
     " Gorse Technologies \xFE"
     " By Gorse",
     7, 8, 6, ItemAction::kReadArticle, 224, 266},
    {12, 16, "FX Fighter! The CD-ROM Game Released 6/17/95 - $49.95", 4, 4, 2,
     ItemAction::kReadArticle, 268, 294},
};

// Index 0 is an empty filler so that items can count from 1: with five items, text n is the bar
// with item n lit and text n + 5 is that item's marquee, so Exit has 5 and 10. A hex escape takes
// in every hex digit after it, so the literal must be split before a word such as "Exit", whose E
// would otherwise join the escape. Only a comma ends an entry; without it two texts merge and the
// later ones move down by one.
inline constexpr std::array<std::string_view, 11> kMenuTexts = {
    "",
    "\x1b"
    "[255D\x1b"
    "[0;1;47m\xDD"
    " \x1b"
    "[40m\xDE"
    "\x1b"
    "[0;30;47m\xFA"
    "LanternBBS\xFA"
    "\x1b"
    "[1;40m\xDD"
    "\x1b"
    "[0m\xB1"
    "\x1b"
    "[47m \x1b"
    "[30m\xFA"
    "Velvet Static\xFA"
    "   \xFA"
    "Group Reviews\xFA"
    "   \xFA"
    "New Programs\xFA"
    "  \xFA"
    "Exit\xFA"
    "   \x1b"
    "[40m\x1b"
    "[A\x1b"
    "[79C\x1b"
    "[1;47m\xDE"
    "\x1b"
    "[0m",
    "\x1b"
    "[255D\x1b"
    "[0;1;47m\xDD"
    "   \x1b"
    "[0;30;47mLanternBBS\xFA"
    "  \x1b"
    "[1;37;40m\xDE"
    "\x1b"
    "[0;30;47m\xFA"
    "Velvet Static\xFA"
    "\x1b"
    "[1;40m\xDD"
    "\x1b"
    "[0m\xB1"
    "\x1b"
    "[47m \x1b"
    "[30m\xFA"
    "Group Reviews\xFA"
    "   \xFA"
    "New Programs\xFA"
    "  \xFA"
    "Exit\xFA"
    "   \x1b"
    "[40m\x1b"
    "[A\x1b"
    "[79C\x1b"
    "[1;47m\xDE"
    "\x1b"
    "[0m",
    "\x1b"
    "[255D\x1b"
    "[0;1;47m\xDD"
    "   \x1b"
    "[0;30;47mLanternBBS\xFA"
    "   \xFA"
    "Velvet Static\xFA"
    "  \x1b"
    "[1;37;40m\xDE"
    "\x1b"
    "[0;30;47m\xFA"
    "Group Reviews\xFA"
    "\x1b"
    "[1;40m\xDD"
    "\x1b"
    "[0m\xB1"
    "\x1b"
    "[47m \x1b"
    "[30m\xFA"
    "New Programs\xFA"
    "  \xFA"
    "Exit\xFA"
    "   \x1b"
    "[40m\x1b"
    "[A\x1b"
    "[79C\x1b"
    "[1;47m\xDE"
    "\x1b"
    "[0m",
    "\x1b"
    "[255D\x1b"
    "[0;1;47m\xDD"
    "   \x1b"
    "[0;30;47mLanternBBS\xFA"
    "   \xFA"
    "Velvet Static\xFA"
    "   \xFA"
    "Group Reviews\xFA"
    "  \x1b"
    "[1;37;40m\xDE"
    "\x1b"
    "[0;30;47m\xFA"
    "New Programs\xFA"
    "\x1b"
    "[1;40m\xDD"
    "\x1b"
    "[0m\xB1"
    "\x1b"
    "[47m\x1b"
    "[30m\xFA"
    "Exit\xFA"
    "   \x1b"
    "[40m\x1b"
    "[A\x1b"
    "[79C\x1b"
    "[1;47m\xDE"
    "\x1b"
    "[0m",
    "\x1b"
    "[255D\x1b"
    "[0;1;47m\xDD"
    "   \x1b"
    "[0;30;47mLanternBBS\xFA"
    "   \xFA"
    "Velvet Static\xFA"
    "   \xFA"
    "Group Reviews\xFA"
    "   \xFA"
    "New Programs\xFA"
    " \x1b"
    "[1;37;40m\xDE"
    "\x1b"
    "[0;30;47m\xFA"
    "Exit\xFA"
    "\x1b"
    "[1;40m\xDD"
    "\x1b"
    "[0m\xB1"
    "\x1b"
    "[47m \x1b"
    "[40m\x1b"
    "[A\x1b"
    "[79C\x1b"
    "[1;30;47m\xDE"
    "\x1b"
    "[0m",
    "\xFA"
    "\xFA"
    " LanternBBS \xFA"
    "\xFA"
    " \xFE"
    " ",
    "News on the \xFA"
    "Velvet Static Crew\xFA"
    " 1995 Releases/Interviews and New and Upcoming Releases \xFA"
    " ",
    "Group Releated Topics \xFE"
    " Information on upcoming ANSI Groups and Some Scriptors \xFA"
    " ",
    "Reviews of some selected Scripts/Utils viewed this year by Velvet Static Members \xFA"
    " ",
    " \xFE"
    " C'ya in Issue #2!",
};

// The two empty strings are credit lines of their own and keep the later lines at their numbers.
// The size of 13 is fixed: one entry too many does not compile, but one too few leaves an empty
// line at the end, which only the comparison of the texts can show. Codes such as |W take no cell
// on the screen, and a literal may break inside one, since adjacent literals are joined before
// anything reads them.
inline constexpr std::array<std::string_view, 13> kCreditLines = {
    "|w\xFA"
    "|WVelvet Static|w\xFA"
    " |CMagazine |c\xFE"
    " |CIssue |D#|w1 |w(|WJuly|w/1995|w)",
    // 79 visible cells: 15, 1, 1, 21, 1, 1 and 37 rule characters between two dots.
    "|W\xFA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4|w\xC4|W\xC4|"
    "w\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4|D\xC4|"
    "w\xC4|"
    "D\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xFA",
    "",
    " |WProgramming|C: |cIronWaltz ",
    "    |WArticles|C: |cGrayfern  ",
    "              |cIronWaltz ",
    "              |cQuillan        (Soon to be X-Velvet Static)",
    "    |WGraphics|C: |c99% Ripped     (Sorry to busy to draw own!)",
    "              |c\xFA"
    "VS\xFA"
    " Logo      (IronWaltz)",
    "              Roundwell Logo (IronWaltz)",
    "",
    " |WQuick Notes|C: |cOk Grayfern! Lets start the dibs on who's group makes",
    "              there own Mags after seeing this..",
};

// Returns a view because the arrays differ in length: 4, 6, 5 and 3 titles. The arrays have static
// storage, so the view stays valid after the call.
inline std::span<const SectionItem> Section(int section) {
  switch (section) {
    case 1:
      return kSection1;
    case 2:
      return kSection2;
    case 3:
      return kSection3;
    // Section 4 shares its case with every other number, so 0 or 5 also gives its titles; callers
    // have to stay within 1 to 4.
    default:
      return kSection4;
  }
}

}  // namespace vz::by_hand
