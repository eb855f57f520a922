# The game in one language (LANG) from the lobby: the bot deploys, plays the first operation to
# its end and returns, and nothing about text is warned on the way: no missing table, key or
# glyph, no font that does not load, no translation that does not format. Registered once per
# table language in tests/CMakeLists.txt. Logic only (--no-gpu): text is still shaped and fitted;
# drawing it is what the reference pictures check.
include(${SOURCE_DIR}/tests/support/CliSupport.cmake)
if(NOT EXISTS ${SOURCE_DIR}/content/loc/${LANG}.txt)
  message(FATAL_ERROR "no table content/loc/${LANG}.txt")
endif()
qb_run(r TIMEOUT 1400 ARGS --headless --no-gpu --fixed-dt 0.025 --seed 1 --round-seed 3 --frames 20000
       -qblang ${LANG} --autoplay --missions 1)
qb_expect_ok(r)
if(NOT r_err MATCHES "\\[Autoplay\\] Lobby -> ")
  qb_fail("${LANG}: the bot never left the lobby" r)
endif()
if(NOT r_err MATCHES "\\[Autoplay\\] mission 1 ended")
  qb_fail("${LANG}: the mission never ended" r)
endif()
string(REGEX MATCHALL "\\[(Loc|Ui)\\] warning: [^\n]*" text_warnings "${r_err}")
if(text_warnings)
  string(REPLACE ";" "\n" lines "${text_warnings}")
  qb_fail("${LANG}: warnings about text:\n${lines}" r)
endif()
