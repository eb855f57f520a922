# label: engine
# Every C++ source and header follows the checked-in .clang-format (run scripts/format to fix).
find_program(CLANG_FORMAT NAMES clang-format clang-format-14)
if(NOT CLANG_FORMAT)
  message("[skip] clang-format is not installed")
  return()
endif()
set(sources)
foreach(dir src tests tools bench)
  file(GLOB_RECURSE found ${SOURCE_DIR}/${dir}/*.cpp ${SOURCE_DIR}/${dir}/*.h)
  list(APPEND sources ${found})
endforeach()
list(FILTER sources EXCLUDE REGEX "/tests/fixtures/")
execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror ${sources}
  WORKING_DIRECTORY ${SOURCE_DIR}
  RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  string(REGEX MATCHALL "[^\n]*: error: [^\n]*" lines "${err}")
  list(LENGTH lines count)
  list(SUBLIST lines 0 20 first)
  string(REPLACE ";" "\n" first "${first}")
  message(FATAL_ERROR "${count} places are not formatted (scripts/format mends them):\n${first}")
endif()
