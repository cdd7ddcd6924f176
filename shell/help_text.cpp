/*
 * Builds the texts for --help and --version and returns them as strings; printing is left to the
 * caller. The help is one long chain of literals laid out by hand, with the directory of issue 1
 * set into its opening paragraph and the exit statuses near its end. Those statuses come from a
 * table, which a helper turns into aligned rows, so a new status needs only a new table entry.
 */
#include "shell/help_text.h"

#include <array>
#include <string_view>

#include "machine/exit_status.h"
#include "shell/project_facts.h"

namespace vz {

namespace {

// What each exit status means, its lines as --help breaks them.
struct StatusMeaning {
  ExitStatus status;
  // Line breaks go only between lines, with none at the end, because ExitStatusList adds the last
  // one itself.
  std::string_view lines;
};

// Entries are printed in this order. The count must match them: one entry too many does not
// compile, while one too few leaves a zeroed entry that would print as status 0 with no meaning.
constexpr std::array<StatusMeaning, 7> kStatusMeanings = {{
    {kExitNormal,
     "the Exit item, or a missing music or article file; for the door also the\n"
     "caller's time run out (after the credits) and a caller without ANSI"},
    {kExitCannotRun,
     "it could not run here: no display for --window (or the display went away),\n"
     "no descriptor to watch signals with, or a failure nobody expected"},
    {kExitBadInput,
     "a bad command line, a terminal that cannot place the cursor, an unreadable\n"
     "file, a faulty issue, or a drop file or caller's line the door cannot use"},
    {kExitCarrierLost,
     "carrier lost: the door's caller hung up or took nothing for 60 seconds (also\n"
     "remote mode's)"},
    {kExitHangUp, "hangup (SIGHUP) in the terminal or the door"},
    {kExitTerminated, "terminated (SIGTERM) in the terminal or the door"},
    {kExitCtrlBreak, "Ctrl-Break (Ctrl-C)"},
}};

// " 129  hangup ...": the status in a column of its own, the meaning's later lines under its
// first.
std::string ExitStatusList() {
  // The status is padded to five characters after one leading blank, so each meaning starts after
  // six. HelpText spaces its row for N by hand to the same width, so a change here has to be made
  // there too.
  constexpr std::size_t kStatusColumn = 5;
  const std::string indent(1 + kStatusColumn, ' ');
  std::string list;
  for (const StatusMeaning& meaning : kStatusMeanings) {
    const std::string status = std::to_string(static_cast<int>(meaning.status));
    // Status 129 has three digits and gets two blanks, a status of one digit gets four. A number
    // longer than the column would make this unsigned subtraction wrap round to a huge count, so
    // statuses must stay within five digits.
    list += " " + status + std::string(kStatusColumn - status.size(), ' ');
    // A view of its own, which the loop can shorten without touching the table.
    std::string_view lines = meaning.lines;
    // Each pass moves one line with its newline into the list and indents the line to follow. A
    // meaning of two lines takes one pass, a meaning of one line none.
    for (std::size_t end = lines.find('\n'); end != std::string_view::npos;
         end = lines.find('\n')) {
      list += std::string(lines.substr(0, end + 1)) + indent;
      // Drops the line just copied together with its newline; otherwise the next search would find
      // the same break for ever.
      lines.remove_prefix(end + 1);
    }
    // What is left is the last line, or the only one, and it gets the newline the table leaves
    // out.
    list += std::string(lines) + "\n";
  }
  return list;
}

}  // namespace

// Descriptions start after 25 characters, and so do their continuation lines; an option too long
// for that, such as --export-pictures DIR, is followed by two blanks instead. Limits such as 60
// seconds, 1440 minutes and 16 MB are plain text here, not taken from constants, so a changed
// limit must be changed here by hand. The directory is inserted as given, with the sentence's full
// stop straight after it.
std::string HelpText(const std::string& issue_one_dir) {
  return "Usage: vortzine [OPTION]...\n"
         "Read issue 1 of the Vortzine text-mode magazine, with its music, or any issue made\n"
         "for its engine. The issue is read from the current directory, or from DIR with\n"
         "--issue: an issue folder (issue.toml), a built issue (VORTZINE.TAB), or else\n"
         "issue 1's VORTZINE.DAT, MAGMUSIC.0 and MAGMUSIC.1. Started where none of these\n"
         "is, it reads issue 1 from " +
         issue_one_dir +
         ".\n"
         "\n"
         "      --issue DIR        run the issue in DIR (or DIR/issue.toml)\n"
         "      --check-issue DIR  check the issue folder DIR (or DIR/issue.toml): every\n"
         "                         fault as FILE:LINE, or one line of what it holds\n"
         "      --export-issue DIR write the issue's files for a web page or a door, a line\n"
         "                         for each, and stop\n"
         "      --export-site OUT  write the issue as a static site into OUT: articles,\n"
         "                         pictures and credits as pages; with --page-dir DIR (the\n"
         "                         web edition's page folder) the live page too\n"
         "      --colors WHICH     terminal colours: truecolor, 256, 16 or auto (the default)\n"
         "      --window           the magazine in a VGA window (F12 saves a PNG)\n"
         "      --door             a BBS door: the caller on standard input and output (a\n"
         "                         telnet socket from inetd or systemd, a pty, or a pipe)\n"
         "      --door32 PATH      a BBS door whose caller DOOR32.SYS at PATH describes (the\n"
         "                         file, or the node directory that holds it)\n"
         "      --shelf DIR        the door: list the issues in DIR for the caller to pick\n"
         "                         from (Esc or Q at the list ends the call)\n"
         "      --idle-minutes N   the door: close after N minutes without a key, through\n"
         "                         the credits (10; 0 for no limit; at most 1440)\n"
         "      --headless         run without output, on emulated time, for tests\n"
         "      --keys SCRIPT      press the keys of SCRIPT (headless, in the terminal or the\n"
         "                         window; your own keys still work)\n"
         "      --screen FILE      headless: write the last screen as .txt, .bin, .png or .ans\n"
         "      --report FILE      headless: write a JSON report of the run\n"
         "      --wav FILE         write the sound of the run as WAV (as heard, or headless)\n"
         "      --record FILE      record the terminal (or a headless run) as asciicast v2\n"
         "      --idle-ms N        headless: stop N ms after the script is used up (1000)\n"
         "      --max-ms N         headless: stop after N ms of emulated time\n"
         "      --picture NAME     show one of the issue's pictures alone (headless) and stop\n"
         "      --export-pictures DIR  write the issue's pictures as .BIN and .PNG, and stop\n"
         "      --convert-picture IN OUT  turn a picture's .BIN into its text source (.txt),\n"
         "                         or a source into its .BIN (as IN is named), and stop\n"
         "      --type FILE        show an ANSI file through the magazine's ANSI driver\n"
         "      --pipe FILE        show a file through the magazine's pipe-code writer\n"
         "  -h, --help             display this help and exit\n"
         "      --version          output version information and exit\n"
         "\n"
         "Files named by options are where vortzine was started, also with --issue; a\n"
         "SCRIPT not there is taken from the issue's directory. SCRIPT and the files of\n"
         "--type and --pipe are plain files of at most 16 MB. Only the files the options\n"
         "name are written, and the pictures F12 saves in the window.\n"
         "\n"
         "Exit status:\n" +
         ExitStatusList() +
         " N    the I/O error N of a failed read (\"Runtime error N at ...\")\n"
         "\n"
         "Report bugs to: " VORTZINE_BUG_ADDRESS "\n";
}

// The compiler joins these pieces into a single literal, so each macro must itself be a quoted
// string; a bare number for the year would not compile.
std::string VersionText() {
  return "vortzine " VORTZINE_VERSION
         "\n"
         "Copyright (C) " VORTZINE_YEAR
         " The Vortzine developers.\n"
         "License " VORTZINE_LICENSE
         "\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace vz
