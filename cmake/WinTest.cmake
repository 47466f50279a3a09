# add_wine_test(<name> SOURCES <files...> [LIBS <libs...>] [SERIAL])
# Builds a GoogleTest program and registers it with ctest; ctest runs it through Wine.
# SERIAL: the program starts this system's programs or touches its fixed names, so it runs alone.
function(add_wine_test name)
  cmake_parse_arguments(T "SERIAL" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} wintest gtest)
  add_test(NAME ${name} COMMAND ${name})
  # GoogleTest takes a path without a drive letter as relative to the working folder, so give it Wine's Z: form.
  string(REPLACE "/" "\\" report "Z:${CMAKE_BINARY_DIR}/gtest/${name}.xml")
  set_tests_properties(${name} PROPERTIES TIMEOUT 300 ENVIRONMENT "GTEST_OUTPUT=xml:${report}")
  if(T_SERIAL)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK system-names)
  endif()
endfunction()
