# Run by ctest after it has learnt one test program's tests (velmora_tests,
# their names): the long ones get their rough cost in seconds. ctest starts
# the costliest first, so on a fresh build directory, where it has no
# timings of an earlier run yet, the long process tests start at once instead
# of when their program's turn comes, and do not end the suite seconds after
# everything else. A name is matched by the first pattern that fits.
set(velmora_test_costs
  [[^WatchProcess\.TwoDoors]] 7
  [[^WatchProcess\.]] 3
  [[^ConsoleSocketProcess\.]] 6
  [[^CallSoak\.]] 5
  [[^VelConfUnderTmux\.ANewSysOp]] 5
  [[^LeaveMessageProcessTest\.ACallThatEnds]] 4
  [[^LeaveMessageProcessTest\.]] 2
  [[^ConsoleProcess\.ACallersName]] 4
  [[^ConsoleProcess\.]] 3
  [[^PagingProcess\.]] 3
  [[NonRegularFilesProcess\.]] 1
  [[^SocketBridgeProcess\.]] 3
  [[^ConcurrentWriters\.]] 2
  [[^ChatProcessTest\.]] 2
  [[^DoorProcessTest\.]] 2
  [[^ConsoleAccept\.]] 2
  [[^VelmoraUnderTmux\.AShortTerminal]] 5
  [[^VelmoraUnderTmux\.AStoppedDoor]] 4
  [[^VelmoraUnderTmux\.]] 2
  [[^ToolsProcess\.]] 2
  [[^HandedOverLineProcess\.]] 2
  [[^HeadlessProgram\.]] 1)

foreach(test IN LISTS velmora_tests)
  set(costs ${velmora_test_costs})
  while(costs)
    list(POP_FRONT costs pattern cost)
    if(test MATCHES "${pattern}")
      set_tests_properties("${test}" PROPERTIES COST ${cost})
      break()
    endif()
  endwhile()
endforeach()
