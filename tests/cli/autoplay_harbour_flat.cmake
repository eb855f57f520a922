# label: game
# The autoplay bot clears harbour_flat on several round seeds; see tests/support/AutoplayCheck.cmake.
set(OPERATION 0)
include(${SOURCE_DIR}/tests/support/AutoplayCheck.cmake)
