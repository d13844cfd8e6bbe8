# The integration tests copy the built companion into place.
add_dependencies(${target} zelvan-agent)
