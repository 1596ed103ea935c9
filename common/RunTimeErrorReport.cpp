#include "common/RunTimeErrorReport.h"

#include "common/ConsoleHelpers.h"

namespace vel {

namespace {

const char* RunTimeErrorName(int code) {
  switch (code) {
    case platform::rte::kFileNotFound: return "file not found";
    case platform::rte::kPathNotFound: return "path not found";
    case platform::rte::kTooManyOpenFiles: return "too many open files";
    case platform::rte::kAccessDenied: return "file access denied";
    case platform::rte::kDiskReadError: return "disk read error";
    case platform::rte::kDiskWriteError: return "disk write error";
    case platform::rte::kFileNotOpen: return "file not open";
    default: return "I/O error";
  }
}

}  // namespace

std::string RunTimeErrorReport(const platform::RunTimeError& error) {
  std::string report = "Runtime error " + std::to_string(error.code()) + " (" + RunTimeErrorName(error.code()) + ")";
  if (*error.what() != '\0') report += ": " + std::string(error.what());
  return report;
}

int ReportRunTimeError(platform::Screen& screen, const platform::RunTimeError& error) {
  if (screen.WhereX() != 1) screen.Write("\r\n");
  SayLine(screen, RunTimeErrorReport(error));
  return error.code();
}

}  // namespace vel
