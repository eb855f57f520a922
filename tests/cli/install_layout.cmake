# label: content
# The game installed under a prefix the way the package lays it out: the command, its content
# and baked houses under share/quellbrook, the menu entry and the icon at every size. The
# installed command finds its houses relative to itself, not in the build tree: with one house
# taken out of the installed tree, that house no longer loads while the others still do.
get_filename_component(build ${QUELLBROOK} DIRECTORY)
set(root ${WORK_DIR}/root)
file(REMOVE_RECURSE ${root})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${build} --prefix ${root}/usr
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "install failed (${rc}):\n${out}\n${err}")
endif()

set(share ${root}/usr/share)
set(expected
  ${root}/usr/bin/quellbrook
  ${share}/quellbrook/content/missions.json
  ${share}/quellbrook/content/fonts.conf
  ${share}/quellbrook/content/shaders/lit.frag
  ${share}/quellbrook/houses/scenes.json
  ${share}/applications/quellbrook.desktop
  ${share}/doc/quellbrook/copyright)
file(GLOB sources ${SOURCE_DIR}/content/houses/*.json)
foreach(source ${sources})
  get_filename_component(id ${source} NAME)
  list(APPEND expected ${share}/quellbrook/houses/${id})
endforeach()
foreach(size 16 24 32 48 64 128 256 512)
  list(APPEND expected ${share}/icons/hicolor/${size}x${size}/apps/quellbrook.png)
endforeach()
foreach(f ${expected})
  if(NOT EXISTS ${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
if(EXISTS ${share}/quellbrook/content/houses)
  message(FATAL_ERROR "the house sources were installed; the game reads only the baked houses")
endif()
file(READ ${share}/applications/quellbrook.desktop desktop)
foreach(line "Exec=quellbrook" "Icon=quellbrook" "Type=Application" "Categories=Game;")
  string(FIND "${desktop}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the menu entry lacks ${line}:\n${desktop}")
  endif()
endforeach()

# Nothing may point the installed command back at the build or source tree.
unset(ENV{QB_CONTENT_DIR})
unset(ENV{QB_HOUSE_DIR})
file(REMOVE ${share}/quellbrook/houses/canal_row.json)
set(game ${root}/usr/bin/quellbrook)
execute_process(COMMAND ${game} --headless --no-gpu --scene HarbourFlat --frames 3 --stats
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(FIND "${out}${err}" "[Round] harbour_flat" started)
if(NOT rc EQUAL 0 OR started EQUAL -1)
  message(FATAL_ERROR "the installed game did not start HarbourFlat (${rc}):\n${out}\n${err}")
endif()
execute_process(COMMAND ${game} --headless --no-gpu --scene CanalRow --frames 3
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(FIND "${out}${err}" "${share}/quellbrook/houses/canal_row.json: cannot be read" missing)
string(FIND "${out}${err}" "[Round] canal_row" started)
if(missing EQUAL -1 OR NOT started EQUAL -1)
  message(FATAL_ERROR "the installed game read CanalRow from somewhere other than its own tree:\n${out}\n${err}")
endif()
file(REMOVE_RECURSE ${root})
