# Fails when a C++ file of src/, tests/, bench/ or fuzz/ differs from what clang-format makes of it with
# the repository's .clang-format; lists the files. Run by ctest as "format":
#   cmake -DCLANG_FORMAT=<program> -DSOURCE_DIR=<repository> -P CheckFormat.cmake
file(GLOB_RECURSE files LIST_DIRECTORIES false
  ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/src/*.h
  ${SOURCE_DIR}/tests/*.cpp ${SOURCE_DIR}/tests/*.h
  ${SOURCE_DIR}/bench/*.cpp ${SOURCE_DIR}/bench/*.h
  ${SOURCE_DIR}/fuzz/*.cpp ${SOURCE_DIR}/fuzz/*.h)
list(SORT files)
set(unformatted)
foreach(file ${files})
  execute_process(COMMAND ${CLANG_FORMAT} --style=file --dry-run --Werror ${file}
                  WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
  if(NOT result EQUAL 0)
    file(RELATIVE_PATH name ${SOURCE_DIR} ${file})
    list(APPEND unformatted ${name})
  endif()
endforeach()
if(unformatted)
  list(JOIN unformatted "\n  " shown)
  message(FATAL_ERROR "Not formatted as .clang-format says (clang-format -i <file>):\n  ${shown}")
endif()
list(LENGTH files count)
message(STATUS "${count} files formatted as .clang-format says")
