# Helpers shared by the folder CMakeLists files.

# tby_library(NAME [DEPS ...]): a static library of every .cpp and .c file in
# the calling folder but main.cpp (an interface library while the folder has none), with
# the repository root on the include path.
function(tby_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;SYSTEM" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} ${ARG_SYSTEM})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS} ${ARG_SYSTEM})
  endif()
endfunction()

# tby_test(NAME [DEPS ...]): one GoogleTest executable of every .cpp file in the
# calling tests folder; each test case becomes a CTest test.  Tests run from
# their own scratch directory under the build tree, on the headless display.
function(tby_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} tby_testsupport GTest::gtest GTest::gmock)
  set(work ${CMAKE_CURRENT_BINARY_DIR}/work)
  file(MAKE_DIRECTORY ${work})
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${work}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "TBY_SOURCE_DIR=${PROJECT_SOURCE_DIR};TBY_BINARY_DIR=${PROJECT_BINARY_DIR};TBY_DISPLAY=headless"
               TIMEOUT 300)
endfunction()
