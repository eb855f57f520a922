# label: game
# The autoplay bot clears canal_row on normal difficulty on several round seeds; see
# tests/support/AutoplayCheck.cmake.
set(OPERATION 1)
set(SEEDS 1 2 3)
include(${SOURCE_DIR}/tests/support/AutoplayCheck.cmake)
