# The verifier is tested against the built Safari handler run as a real child.
add_dependencies(${target} ZelvanVoiceSafari)
