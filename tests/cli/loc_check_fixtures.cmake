# label: loc
# The table check on small fixtures: a whole table passes; a table with a missing key, a stray
# key and wrong placeholders fails naming each with its file and line; so does one that does
# not parse (no tab, a tab first, broken braces, a key twice, an empty translation).
get_filename_component(bin ${QUELLBROOK} DIRECTORY)
set(locscan ${bin}/locscan)
set(fx ${SOURCE_DIR}/tests/fixtures/loc)

function(check table)
  execute_process(COMMAND ${locscan} --keys ${fx}/keys.txt --table ${fx}/${table}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(rc "${rc}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

function(expect_line text)
  string(FIND "${err}" "${text}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the check does not say:\n  ${text}\nit said:\n${err}")
  endif()
endfunction()

check(good.txt)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "a whole table fails the check:\n${err}")
endif()

check(bad.txt)
if(rc EQUAL 0)
  message(FATAL_ERROR "a table with a missing key, a stray key and wrong placeholders passes")
endif()
expect_line("bad.txt: missing key \" credits\" (used at ")
expect_line("bad.txt:5: stray key \"DEPLOY NOW\": no code uses it")
expect_line("bad.txt:3: key \"CLEAR OP {0} TO UNLOCK\": wrong placeholders: the key has {0}, the translation none")
expect_line("bad.txt:4: key \"DMG {0}  ·  {1} RPM  ·  MAG {2}  ·  RELOAD {3}s\": wrong placeholders: the key has {0} {1} {2} {3}, the translation {1} {0} {2} {3}")
expect_line("bad.txt:6: key \"HOSTILES ~{0,3}    HOSTAGE {1:N0}\": wrong placeholders: the key has {0,3} {1:N0}, the translation {0} {1:N0}")
string(REGEX MATCHALL "\n" lines "\n${err}")
list(LENGTH lines n)
if(NOT n EQUAL 7)   # five problems and the count, after the leading line feed
  message(FATAL_ERROR "expected exactly five problems:\n${err}")
endif()

check(broken.txt)
if(rc EQUAL 0)
  message(FATAL_ERROR "a table that does not parse passes")
endif()
expect_line("broken.txt:2: no tab: not a table entry")
expect_line("broken.txt:3: starts with a tab")
expect_line("broken.txt:4: key \"DMG {0}  ·  {1} RPM  ·  MAG {2}  ·  RELOAD {3}s\": the translation \"SCH {0  ·")
expect_line("broken.txt:6: key \" credits\" given twice (first on line 5)")
expect_line("broken.txt:7: key \"HOSTILES ~{0,3}    HOSTAGE {1:N0}\" has no translation")
expect_line("broken.txt: missing key \"CLEAR OP {0} TO UNLOCK\"")

# A table that is not there is a failure when every language is required.
execute_process(COMMAND ${locscan} --keys ${fx}/keys.txt --check ${fx}/none --all RESULT_VARIABLE rc ERROR_VARIABLE err)
if(rc EQUAL 0 OR NOT err MATCHES "none/ja.txt: missing table")
  message(FATAL_ERROR "missing tables pass:\n${err}")
endif()
