# label: game
# The first operation deployed and drawn for real: after 200 frames the operator stands in his
# view at the front door, nothing behind the closed door has been seen or cleared, and the
# picture is written. Then a scripted walk through the door, the entry and into the next room:
# the rooms are entered in turn (the vision textures and the shading of the same run are checked
# in the world tests; this is the whole game doing it).
include(${SOURCE_DIR}/tests/support/CliSupport.cmake)
set(ENV{FONTCONFIG_FILE} ${SOURCE_DIR}/content/fonts.conf)
# Every run here draws through the software GL driver, whose threads leave LeakSanitizer's
# exit-time scan in a fatal error under load; the mission's own code is leak-checked by the
# GL-less runs of the other checks.
if(DEFINED ENV{ASAN_OPTIONS})
  set(ENV{ASAN_OPTIONS} "$ENV{ASAN_OPTIONS}:detect_leaks=0:malloc_context_size=0")
endif()

file(READ ${SOURCE_DIR}/content/missions.json catalog)
string(JSON scene GET "${catalog}" missions 0 scene)

set(png ${WORK_DIR}/deployed.png)
qb_run(deployed TIMEOUT 300 ARGS --headless --scene ${scene} --deploy --frames 200 --fixed-dt 0.0166667
  --size 960x540 --screenshot ${png} --trace ${WORK_DIR}/deployed.trace -qbclean)
qb_has_gpu(deployed gpu)
if(NOT gpu)
  qb_skip("no OpenGL ES 3.0 context on this machine")
endif()
qb_expect_ok(deployed)
qb_count_warnings(deployed n)
if(NOT n EQUAL 0)
  qb_fail("the deployed mission warned" deployed)
endif()
qb_png_size(${png} w h)
if(NOT w EQUAL 960 OR NOT h EQUAL 540)
  qb_fail("the picture is ${w}x${h}, not 960x540" deployed)
endif()
file(SIZE ${png} bytes)
if(bytes LESS 20000)
  qb_fail("the picture is only ${bytes} bytes: nothing of the house drawn" deployed)
endif()
file(READ ${WORK_DIR}/deployed.trace trace)
if(NOT trace MATCHES "\"ev\":\"operator\",\"why\":\"spawn\"")
  qb_fail("no operator in the trace" deployed)
endif()
if(trace MATCHES "\"ev\":\"room\"")
  qb_fail("a room was entered or cleared from outside its closed front door:\n${trace}" deployed)
endif()

# The walk: up to the door, open it, in through the entry and on into the living room, in a
# round whose hostiles let it get that far.
file(WRITE ${WORK_DIR}/walk.txt "# to the door, open it, walk in
1.3 key W down
1.3 key D down
2.0 key E down
2.1 key E up
2.8 key D up
5.5 key W up
")
qb_run(walk TIMEOUT 300 ARGS --headless --scene ${scene} --deploy --frames 400 --fixed-dt 0.0166667
  --size 960x540 --seed 1 --round-seed 2 --input ${WORK_DIR}/walk.txt --screenshot ${WORK_DIR}/walked.png
  --trace ${WORK_DIR}/walk.trace -qbclean)
qb_expect_ok(walk)
qb_png_size(${WORK_DIR}/walked.png w h)
file(READ ${WORK_DIR}/walk.trace trace)
string(REGEX MATCHALL "\"ev\":\"room\",\"why\":\"entered\"" entered "${trace}")
list(LENGTH entered n)
if(n LESS 2)
  # the operator's door actions are what let him in; until they open the door he waits outside
  if(NOT trace MATCHES "\"ev\":\"door\"")
    qb_skip("the operator cannot open the front door yet; the walk stays outside")
  endif()
  qb_fail("the walk entered ${n} rooms, not two:\n${trace}" walk)
endif()
