#pragma once
// Descriptors 0, 1 and 2 as a program found them. A program started with one
// of them closed would get it back from its next open(): its signal pipe, a
// log or a configuration file would then be taken for standard input or
// output (a stdio door reading its own signal pipe as the caller, console
// text written into a file). Each main occupies them first.

namespace vel::platform {

struct StandardDescriptors {
  bool input_closed = false;
  bool output_closed = false;
  bool error_closed = false;
};

// Opens /dev/null on each of descriptors 0-2 that is closed and says which
// were. Call first thing in main, before anything else is opened.
StandardDescriptors OccupyClosedStandardDescriptors();

}  // namespace vel::platform
