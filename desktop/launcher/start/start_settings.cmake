# Build settings of game starts: the access gateway's sign-in domain suffix,
# and the one game page whose loader movie stands in when it can't be read.
set(PENNON_LAUNCHER_GATE_SUFFIX ".cloudflareaccess.com" CACHE STRING "Host suffix of the access gateway's sign-in")
set(PENNON_LAUNCHER_SPECIAL_PAGE "https://games.orvex.example/game/verly.asp" CACHE STRING "The game page with a loader")
set(PENNON_LAUNCHER_SPECIAL_LOADER "https://games.orvex.example/game/QEloader.swf" CACHE STRING "That page's loader movie")
target_compile_definitions(pennon_launcher PRIVATE
  PENNON_LAUNCHER_GATE_SUFFIX="${PENNON_LAUNCHER_GATE_SUFFIX}"
  PENNON_LAUNCHER_SPECIAL_PAGE="${PENNON_LAUNCHER_SPECIAL_PAGE}"
  PENNON_LAUNCHER_SPECIAL_LOADER="${PENNON_LAUNCHER_SPECIAL_LOADER}")
