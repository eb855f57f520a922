# label: game
# --deploy is a known switch, listed in --help, and starts the first operation's mission
# deployed without a warning, its figures posed and drawn.
include(${SOURCE_DIR}/tests/support/CliSupport.cmake)
file(READ ${SOURCE_DIR}/content/missions.json catalog)
string(JSON scene GET "${catalog}" missions 0 scene)

qb_run(help ARGS --help)
qb_expect_ok(help)
if(NOT help_out MATCHES "--deploy")
  qb_fail("--help does not list --deploy" help)
endif()

qb_run(deployed ARGS --headless --no-gpu --scene ${scene} --deploy --frames 120 --fixed-dt 0.0166667 --stats)
qb_expect_ok(deployed)
qb_count_warnings(deployed n)
if(NOT n EQUAL 0)
  qb_fail("the deployed mission warned" deployed)
endif()
string(REGEX MATCH "{\"[a-z_]+\":[^\n]*\"frames\":[^\n]*" json "${deployed_out}")
string(JSON tris ERROR_VARIABLE bad GET "${json}" triangles)
# The house alone draws under 10000 triangles a frame; the operator, the hostiles, the hostage,
# their guns and the weapon light's shadow map (which draws them again) bring it past 30000.
if(bad OR tris LESS 20000)
  qb_fail("too few triangles for a peopled house: '${tris}'" deployed)
endif()
