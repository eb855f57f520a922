# label: content
# housebake --check passes over every authored house, and the mission catalog agrees with them.
get_filename_component(bin ${QUELLBROOK} DIRECTORY)
set(housebake ${bin}/housebake)
file(GLOB houses ${SOURCE_DIR}/content/houses/*.json)
if(NOT houses)
  message(FATAL_ERROR "no houses under ${SOURCE_DIR}/content/houses")
endif()
execute_process(COMMAND ${housebake} --check ${houses} RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "housebake --check failed (${rc}):\n${err}")
endif()
execute_process(COMMAND ${housebake} --missions ${SOURCE_DIR}/content/missions.json ${houses}
  RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the mission catalog does not match the houses (${rc}):\n${err}")
endif()
