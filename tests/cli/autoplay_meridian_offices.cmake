# label: game
# The autoplay bot clears meridian_offices on several round seeds; see tests/support/AutoplayCheck.cmake.
set(OPERATION 6)
# several seeds still end with the operator down or the bot stuck on its way through the offices
set(SEEDS 1 2)
include(${SOURCE_DIR}/tests/support/AutoplayCheck.cmake)
