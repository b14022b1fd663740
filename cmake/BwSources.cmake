# bw_sources([CORE file...] [APP file...] [SIM file...]): the files of one
# folder, named relative to the .cmake file that lists them. CORE files are
# pure C++ and go to bwcore; APP files need Qt and go to bwapp, left out of
# core-only builds; SIM files make the service's stand-in bwsim.
function(bw_sources)
  cmake_parse_arguments(BW "" "" "CORE;APP;SIM" ${ARGN})
  foreach(kind CORE APP SIM)
    list(TRANSFORM BW_${kind} PREPEND "${CMAKE_CURRENT_LIST_DIR}/")
  endforeach()
  if(BW_CORE)
    target_sources(bwcore PRIVATE ${BW_CORE})
  endif()
  if(BW_APP AND NOT BW_CORE_ONLY)
    target_sources(bwapp PRIVATE ${BW_APP})
  endif()
  if(BW_SIM)
    target_sources(bwsim PRIVATE ${BW_SIM})
  endif()
endfunction()
