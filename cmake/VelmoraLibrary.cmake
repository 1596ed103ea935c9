# An include directory that holds one link, spelled as the includes spell
# the folder ("door", "tests/support"), to the folder: its headers are found
# there, and only by the targets given this directory (a library's own and
# those that link it), never the whole source tree.
function(velmora_include_directory out spelling source)
  string(REPLACE "/" "_" name ${spelling})
  set(dir ${PROJECT_BINARY_DIR}/include/${name})
  get_filename_component(parent ${dir}/${spelling} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${source} ${dir}/${spelling} SYMBOLIC)
  set(${out} ${dir} PARENT_SCOPE)
endfunction()

# The same for the current folder, named after it.
function(velmora_folder_includes out)
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  velmora_include_directory(dir ${folder} ${CMAKE_CURRENT_SOURCE_DIR})
  set(${out} ${dir} PARENT_SCOPE)
endfunction()

# Every folder builds its sources (all but main.cpp) into one library that the
# tests link; a folder with a main.cpp also builds its program from it. The
# library shows its users its own folder only, and through DEPENDS the
# folders of the libraries it builds on: a header of a library a target does
# not link is not found.
function(velmora_folder)
  cmake_parse_arguments(ARG "" "LIBRARY;PROGRAM" "DEPENDS;PRIVATE_DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX ".*/main\\.cpp$")
  # A testing/ folder is a library of its own (see velmora_testing), which
  # no program links.
  list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/testing/.*")
  # Windows implementations (a win32/ folder at any depth) go only into the
  # Windows build (platform/CMakeLists.txt).
  list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/(.*/)?win32/.*")
  if(sources)
    add_library(${ARG_LIBRARY} STATIC ${sources})
  else()
    add_library(${ARG_LIBRARY} INTERFACE)
  endif()
  velmora_folder_includes(own_includes)
  get_target_property(kind ${ARG_LIBRARY} TYPE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${ARG_LIBRARY} INTERFACE ${own_includes})
    target_link_libraries(${ARG_LIBRARY} INTERFACE ${ARG_DEPENDS})
  else()
    target_include_directories(${ARG_LIBRARY} PUBLIC ${own_includes})
    target_link_libraries(${ARG_LIBRARY} PUBLIC ${ARG_DEPENDS} PRIVATE ${ARG_PRIVATE_DEPENDS})
  endif()
  if(ARG_PROGRAM AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
    add_executable(${ARG_PROGRAM} main.cpp)
    target_link_libraries(${ARG_PROGRAM} PRIVATE ${ARG_LIBRARY})
    install(TARGETS ${ARG_PROGRAM} RUNTIME DESTINATION bin)
  endif()
endfunction()

# One test program per folder of tests/: every .cpp below it, linked with the
# harness (tests/support, which brings the test host) and gtest_main; it sees
# the folders of the libraries it links and tests/. The Windows build leaves
# out the files named POSIX_ONLY (tests of what is not built for Windows,
# process tests of the POSIX host) and runs the program as one test under Wine.
function(velmora_tests name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;POSIX_ONLY" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(WIN32)
    foreach(posix_only IN LISTS ARG_POSIX_ONLY)
      list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${posix_only})
    endforeach()
  endif()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} velmora_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  if(WIN32)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 300 ENVIRONMENT "WINEDEBUG=-all")
    return()
  endif()
  # ctest starts the program once per test: without position independence
  # the sanitizers' millions of relocations are not applied at each start.
  target_link_options(${name} PRIVATE -no-pie)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300
    ENVIRONMENT "VELMORA_BUILD_DIR=${PROJECT_BINARY_DIR};VELMORA_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  # The long tests start first (cmake/TestCosts.cmake), once ctest knows the names.
  set(costs ${CMAKE_CURRENT_BINARY_DIR}/${name}_costs.cmake)
  file(WRITE ${costs} "set(velmora_tests \${${name}_TESTS})\ninclude(${PROJECT_SOURCE_DIR}/cmake/TestCosts.cmake)\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${costs})
endfunction()
