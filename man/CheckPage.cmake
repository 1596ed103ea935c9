# cmake -DGROFF=groff -DPAGE=page.1 -P CheckPage.cmake: fails when groff, with
# every warning on, has anything to say about the page.
execute_process(COMMAND ${GROFF} -ww -mandoc -z ${PAGE}
  RESULT_VARIABLE status ERROR_VARIABLE warnings OUTPUT_QUIET)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "${PAGE}:\n${warnings}")
endif()
