# label: loc
# Every translation table holds exactly the keys the game uses (tools/locscan scans the source
# and the content), with the placeholders of each key in their order, and every line parses;
# content/loc/keys.txt, the list the translators start from, names the same keys.
get_filename_component(bin ${QUELLBROOK} DIRECTORY)
set(locscan ${bin}/locscan)
execute_process(COMMAND ${locscan} --root ${SOURCE_DIR} --check ${SOURCE_DIR}/content/loc --all
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the translation tables do not match the game's keys (${rc}):\n${err}")
endif()
execute_process(COMMAND ${locscan} --root ${SOURCE_DIR} --verify-list ${SOURCE_DIR}/content/loc/keys.txt
  RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "content/loc/keys.txt is out of date (${rc}):\n${err}")
endif()
# Every non-literal Loc call is resolved to the texts it can show.
execute_process(COMMAND ${locscan} --root ${SOURCE_DIR} --indirect RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR out MATCHES "UNRESOLVED")
  message(FATAL_ERROR "a Loc call's texts cannot be told:\n${out}${err}")
endif()
# No literal text goes to the screen around Loc (a banner, a label, a toast, a callout).
execute_process(COMMAND ${locscan} --root ${SOURCE_DIR} --bypass RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "")
  message(FATAL_ERROR "texts shown without Loc::T (give them a Korean text and a table entry):\n${out}${err}")
endif()
