# Run by CPack once the zip's files are staged (stripped) and before it packs them: signs each
# program there with windows/sign.py, which leaves them as they are without a certificate. A
# program that cannot be signed stops CPack, so no zip is made.
file(GLOB_RECURSE programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*.exe")
if(NOT programs)
  message(FATAL_ERROR "No program found to sign in ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
foreach(program IN LISTS programs)
  execute_process(COMMAND ${CPACK_CLUMA_PYTHON} ${CPACK_CLUMA_SIGN} ${program} ${program}
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${program} could not be signed: no zip is made")
  endif()
endforeach()
