# label: game
# The autoplay bot clears quarry_road on several round seeds; see tests/support/AutoplayCheck.cmake.
set(OPERATION 2)
include(${SOURCE_DIR}/tests/support/AutoplayCheck.cmake)
