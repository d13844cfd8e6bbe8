# The verifier is tested against the built Safari handler run as a real child, also the copy the
# app trusts beside itself.
add_dependencies(${target} ZelvanVoiceSafari zv-safari-handler-beside-app)
