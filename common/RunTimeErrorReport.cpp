/*
 * Builds one line from an error's code, DOS name and optional text, writes it and hands back the
 * code as exit status.
 */
#include "common/RunTimeErrorReport.h"

#include "common/ConsoleHelpers.h"

namespace vel {

std::string RunTimeErrorReport(const platform::RunTimeError& error) {
  std::string report =
      "Runtime error " + std::to_string(error.code()) + " (" + platform::DosErrorName(error.code()) + ")";
  if (*error.what() != '\0') report += ": " + std::string(error.what());
  return report;
}

int ReportRunTimeError(platform::Screen& screen, const platform::RunTimeError& error) {
  // Columns count from 1; any other column means a line is already begun.
  if (screen.WhereX() != 1) screen.Write("\r\n");
  SayLine(screen, RunTimeErrorReport(error));
  return error.code();
}

}  // namespace vel
