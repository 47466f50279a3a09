# Runs the fault target through the driver, one magic input a case: a fault must exit 1 with one report line
# naming its exception and an artifact holding exactly the input; a clean input (a caught C++ exception among
# them) must exit 0 with the summary line.
# -DPROGRAM=<fault target> -DWINE_RUN=<cmake/wine-run> -DWORK=<scratch folder>
cmake_minimum_required(VERSION 3.20)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# name | input | exit code | report pattern | artifact prefix
set(cases
  "null|NULL write|1|==WINEFUZZ== crash: exception 0xC0000005 \\(access violation\\)|crash-"
  "divide|DIV0 x|1|==WINEFUZZ== crash: exception 0xC0000094 \\(divide by zero\\)|crash-"
  "overflow|DEEP|1|==WINEFUZZ== crash: exception 0xC00000FD \\(stack overflow\\)|crash-"
  "abort|ABRT|1|==WINEFUZZ== crash: exception 0x40000015 \\(abort\\)|crash-"
  "hang|HANG|1|==WINEFUZZ== crash: timeout|timeout-"
  "caught|THRW|0|==WINEFUZZ== done: 1 inputs, [0-9]+ inputs/s, 0 crashes|"
  "clean|anything|0|==WINEFUZZ== done: 1 inputs, [0-9]+ inputs/s, 0 crashes|"
)
set(failures "")
foreach(row ${cases})
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 name)
  list(GET row 1 input)
  list(GET row 2 want_code)
  list(GET row 3 want_line)
  list(GET row 4 prefix)
  set(dir ${WORK}/${name})
  file(MAKE_DIRECTORY ${dir}/artifacts)
  file(WRITE ${dir}/input "${input}")
  execute_process(COMMAND ${WINE_RUN} ${PROGRAM} --artifacts Z:${dir}/artifacts Z:${dir}/input
    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
  if(NOT code STREQUAL want_code)
    list(APPEND failures "${name}: exit code ${code}, expected ${want_code}\n${out}${err}")
    continue()
  endif()
  if(NOT out MATCHES "(^|\n)${want_line}")
    list(APPEND failures "${name}: no line matching '${want_line}' in:\n${out}${err}")
    continue()
  endif()
  file(GLOB artifacts ${dir}/artifacts/*)
  if(prefix STREQUAL "")
    if(artifacts)
      list(APPEND failures "${name}: a clean input left ${artifacts}")
    endif()
    continue()
  endif()
  list(LENGTH artifacts n)
  if(NOT n EQUAL 1)
    list(APPEND failures "${name}: expected one artifact, found '${artifacts}'")
    continue()
  endif()
  get_filename_component(artifact_name ${artifacts} NAME)
  file(READ ${artifacts} written)
  if(NOT artifact_name MATCHES "^${prefix}[0-9a-f]+$" OR NOT written STREQUAL input OR NOT out MATCHES "${artifact_name}")
    list(APPEND failures "${name}: artifact ${artifact_name} holds '${written}', expected '${input}' and its name in the report")
  endif()
endforeach()
if(failures)
  string(REPLACE ";" "\n" failures "${failures}")
  message(FATAL_ERROR "${failures}")
endif()
