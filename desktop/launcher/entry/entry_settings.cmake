# The built-in launcher page: the maker's page the launcher window opens.
set(PENNON_LAUNCHER_PAGE "https://games.orvex.example/launcher/" CACHE STRING "The launcher page's address (HTTPS)")
target_compile_definitions(pennon_launcher PRIVATE PENNON_LAUNCHER_PAGE="${PENNON_LAUNCHER_PAGE}")
