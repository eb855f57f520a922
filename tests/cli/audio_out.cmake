# label: audio
# `quellbrook --headless --no-gpu --frames 60 --audio-out x.wav` writes a whole WAV file (16-bit
# stereo at 48 kHz) whose length is the run's time; a path it cannot write is one warning and
# the run goes on.

include(${SOURCE_DIR}/tests/support/WavCheck.cmake)

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

execute_process(COMMAND ${QUELLBROOK} --headless --no-gpu --frames 60 --audio-out ${WORK_DIR}/x.wav
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "quellbrook failed (${rc}):\n${out}\n${err}")
endif()
check_wav(${WORK_DIR}/x.wav)
if(EXISTS ${WORK_DIR}/x.wav.part)
  message(FATAL_ERROR "the part file was left behind")
endif()

# With a fixed step the mix is exactly the run's length: 60 frames of 1/60 s.
execute_process(COMMAND ${QUELLBROOK} --headless --no-gpu --frames 60 --fixed-dt 0.0166667 --audio-out ${WORK_DIR}/fixed.wav
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "quellbrook failed (${rc}):\n${out}\n${err}")
endif()
check_wav(${WORK_DIR}/fixed.wav)
if(NOT FRAMES EQUAL 48000)
  message(FATAL_ERROR "60 frames of 1/60 s mixed ${FRAMES} frames, not 48000")
endif()

execute_process(COMMAND ${QUELLBROOK} --headless --no-gpu --frames 5 --audio-out ${WORK_DIR}/no/such/folder/x.wav
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "an unwritable --audio-out path stopped the run (${rc}):\n${err}")
endif()
string(REGEX MATCHALL "\\[Audio\\] warning: cannot write the mix" warnings "${err}")
list(LENGTH warnings count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "an unwritable --audio-out path should warn once, got:\n${err}")
endif()
