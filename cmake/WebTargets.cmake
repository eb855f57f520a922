# Runs once every target of the tree exists (deferred from WebDependencies.cmake): the browser
# program's link, its preloaded content and the house baker that runs under node.
target_link_options(housebake PRIVATE -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1)

set(qb_web_out "${CMAKE_BINARY_DIR}/site")
file(MAKE_DIRECTORY "${qb_web_out}")
set_target_properties(quellbrook PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${qb_web_out}" SUFFIX ".js")
# The game finds its content, its baked houses and the bundled fonts at the paths it was built
# with; the preloaded package puts them there.
set(qb_web_fonts "${CMAKE_BINARY_DIR}/web-fonts")
target_link_options(quellbrook PRIVATE
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=128MB -sTOTAL_STACK=1MB -sENVIRONMENT=web
  -sEXPORTED_RUNTIME_METHODS=FS,ENV,callMain,ccall
  -sEXPORTED_FUNCTIONS=_main,_fflush,_qb_ui_rects,_qb_clock -sFORCE_FILESYSTEM=1 -lidbfs.js
  "--js-library=${PROJECT_SOURCE_DIR}/web/library.js" -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=qb_web_keep
  "--preload-file=${PROJECT_SOURCE_DIR}/content@/content"
  "--preload-file=${CMAKE_BINARY_DIR}/houses@${CMAKE_BINARY_DIR}/houses"
  "--preload-file=${qb_web_fonts}@/fonts"
  "--exclude-file=*.ttc")
# The questions the page and its test ask the program (where a button is, the game clock).
target_sources(quellbrook PRIVATE "${PROJECT_SOURCE_DIR}/web/PageQueries.cpp")
target_link_libraries(quellbrook PRIVATE SDL2::SDL2)
add_dependencies(quellbrook web_fonts)

# The bundled fonts: each face the game uses, cut down to the glyphs of the game's texts and
# translations (scripts/web-fonts, Debian's fonttools).
file(GLOB_RECURSE qb_font_texts CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/content/loc/*" "${PROJECT_SOURCE_DIR}/src/game/*.cpp")
add_custom_command(OUTPUT "${qb_web_fonts}/fonts.json"
  COMMAND /usr/bin/python3 "${PROJECT_SOURCE_DIR}/web/subset_fonts.py" --out "${qb_web_fonts}" --root "${PROJECT_SOURCE_DIR}"
  DEPENDS "${PROJECT_SOURCE_DIR}/web/subset_fonts.py" ${qb_font_texts}
  COMMENT "Subsetting the bundled fonts"
  VERBATIM)
add_custom_target(web_fonts DEPENDS "${qb_web_fonts}/fonts.json")

# The page and its files beside the program.
foreach(f index.html)
  configure_file("${PROJECT_SOURCE_DIR}/web/${f}" "${qb_web_out}/${f}" COPYONLY)
endforeach()
