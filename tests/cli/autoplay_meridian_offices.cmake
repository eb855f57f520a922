# label: game
# The autoplay bot clears meridian_offices on normal difficulty on several round seeds; see
# tests/support/AutoplayCheck.cmake.
set(OPERATION 6)
set(SEEDS 1 2 3)
include(${SOURCE_DIR}/tests/support/AutoplayCheck.cmake)
