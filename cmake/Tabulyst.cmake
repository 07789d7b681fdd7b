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

# tby_resource_module(TARGET target MODULE name FUNCTION function
#                     [INCLUDE header] SOURCES file...): compiles the resource
# sources with tby_rc into ${CMAKE_CURRENT_BINARY_DIR}/<name>_resources.cpp,
# which defines `HMODULE function()` (declared in header), and adds it to
# the target.  The pictures and files a source names are dependencies too,
# through the depfile tby_rc writes.
function(tby_resource_module)
  cmake_parse_arguments(ARG "" "TARGET;MODULE;FUNCTION;INCLUDE" "SOURCES" ${ARGN})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${ARG_MODULE}_resources.cpp)
  set(include)
  if(ARG_INCLUDE)
    set(include --include ${ARG_INCLUDE})
  endif()
  add_custom_command(
    OUTPUT ${out}
    COMMAND tby_rc --module ${ARG_MODULE} --function ${ARG_FUNCTION} ${include}
            --output ${out} --depfile ${out}.d ${ARG_SOURCES}
    DEPENDS tby_rc ${ARG_SOURCES}
    DEPFILE ${out}.d
    COMMENT "Compiling the ${ARG_MODULE} resources"
    VERBATIM)
  target_sources(${ARG_TARGET} PRIVATE ${out})
endfunction()
