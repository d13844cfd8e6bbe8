# Build settings of the agent integrations.
set(ZV_PRODUCT_HOMEPAGE "https://zelvanvoice.at" CACHE STRING "The product's web site, named in the Claude Code plugin manifest")
configure_file(${CMAKE_CURRENT_LIST_DIR}/AgentBuildSettings.h.in ${CMAKE_BINARY_DIR}/generated/agent/AgentBuildSettings.h @ONLY)
